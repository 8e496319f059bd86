/*
 * Holds one process-wide, unowned pointer to the current page host, null until set.
 */
#include "ui/widgets/PageHost.h"

namespace {
PageHost *g_host = nullptr;
}

PageHost *PageHost::current() { return g_host; }

void PageHost::setCurrent(PageHost *host) { g_host = host; }
