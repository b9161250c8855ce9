#include "platform/devices/HostBridge.h"
