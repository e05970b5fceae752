// The viewer's record in the layout of a 32-bit build: every field at the
// byte offset of the host interface's table. Checked by the compiler
// alone, with g++ -m32 -fsyntax-only against the X11 headers; nothing
// runs.
#include <cstddef>

#include "embed.h"

static_assert(sizeof(void *) == 4, "compile this check with -m32");

static_assert(offsetof(EmbedData, help_file) == 4);
static_assert(offsetof(EmbedData, author_data) == 8);
static_assert(offsetof(EmbedData, x_offset) == 24);
static_assert(offsetof(EmbedData, y_offset) == 26);
static_assert(offsetof(EmbedData, width) == 28);
static_assert(offsetof(EmbedData, height) == 32);
static_assert(offsetof(EmbedData, display) == 36);
static_assert(offsetof(EmbedData, gc) == 40);
static_assert(sizeof(EmbedData) == 44);
