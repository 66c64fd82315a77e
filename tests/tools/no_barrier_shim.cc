// Preloaded into the program by the bench (LD_PRELOAD) for the run without
// barriers: every syncfs, fdatasync and fsync answers 0 and does nothing,
// so that the bench shows what the barriers cost a run beside the same
// run without them.
#include <unistd.h>

extern "C" int syncfs(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
extern "C" int fsync(int) { return 0; }
