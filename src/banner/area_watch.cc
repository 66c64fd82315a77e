/*
 * Keeps an unowned pointer to the watcher, which must outlive the area run.
 */
#include "banner/area_watch.h"

namespace qdl {

namespace {
AreaRunWatcher* g_watcher = nullptr;
}  // namespace

void WatchAreaRun(AreaRunWatcher* watcher) { g_watcher = watcher; }

AreaRunWatcher* AreaRunWatch() { return g_watcher; }

}  // namespace qdl
