// The viewer's suites press keys and move the pointer with XTest, and the
// server sends those events to whatever window lies under the pointer.
// On the display the other suites share, a window another program maps
// at the same place would take them; so these suites run on an X server
// of their own when the test command gives one (HPGL_TEST_INPUT_DISPLAY),
// and the programs they start inherit it. The "keyboard" resource lock
// keeps them from running at the same time.

#include <cstdlib>

namespace {

const bool on_input_display = [] {
    if (const char *display = std::getenv("HPGL_TEST_INPUT_DISPLAY"); display && *display)
        setenv("DISPLAY", display, 1);
    return true;
}();

}  // namespace
