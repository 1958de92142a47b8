#pragma once
// The process-wide state of the tool, one plain struct per subsystem.
// The application owns one AppState and hands it by reference to engines
// and windows; tests build a fresh one each.
#include "link/LinkState.h"
#include "shell/core/ShellState.h"
#include "params/ParamState.h"
#include "params/RecordState.h"
#include "params/ExchangeVars.h"
#include "maintenance/MaintState.h"
#include "maintenance/UpLoadState.h"
#include "archive/ArchiveState.h"
#include "archive/EventRecords.h"

struct AppState {
    LinkState link;      // frame layer, buffers, scrambler, port
    ShellState shell;    // pump words, windows loaded, countdowns
    ParamState par;      // parameter sets, table, capability flags
    RecordState rec;     // encoder archive mode, parameter blob
    ExchangeVars ex;     // read and programming exchange
    MaintState maint;    // maintenance / upload words the pump tests
    UpLoadState upl;     // firmware file, its image, the upload
    ArchiveState arc;    // archive connection and duplicate-Ident mode
    archive::EventState events;  // EventRaw, EventTable, EventCount
};
