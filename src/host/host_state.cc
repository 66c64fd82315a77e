/*
 * Keeps one process-wide copy of the settings, replaced whole by InstallHost.
 */
#include "host/host_state.h"

namespace qdl {

namespace {
HostSettings g_host;
}  // namespace

const HostSettings& Host() { return g_host; }

void InstallHost(const HostSettings& settings) { g_host = settings; }

}  // namespace qdl
