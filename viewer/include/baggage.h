/* The viewer's baggage functions: read access to files stored inside an
 * open help file. A handle of 0 means none. */
#ifndef HPGL_BAGGAGE_H
#define HPGL_BAGGAGE_H

#ifdef __cplusplus
extern "C" {
#endif

void *QvBaggageOpen(void *help_file, const char *name, const char *mode);
int QvBaggageEof(void *baggage);
int QvBaggageRead(void *baggage, void *buffer, int count);
int QvBaggageSeek(void *baggage, long offset, int origin);
int QvBaggageClose(void *baggage);

#ifdef __cplusplus
}
#endif

#endif
