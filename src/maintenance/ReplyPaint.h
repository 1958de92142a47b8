#pragma once
// What a good reply of the maintenance engine paints on the window's status
// labels: the renderer of its status code from byte 15 for a single read,
// the walk over every record for the general status and a status message,
// with the few texts the single reads show in their own way.
#include "maintenance/StatusRecords.h"
#include "maintenance/TargetUi.h"

namespace maintenance {

StatusPaint PaintReply(const StatusReply &reply);

}  // namespace maintenance
