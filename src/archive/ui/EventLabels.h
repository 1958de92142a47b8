#pragma once
// The labels of an event frame, filled from one decoded event. The event
// viewer and the maintenance window's events page each own such a frame;
// the captions they show come with the view (archive::ShowEvent).
#include <array>
#include <QLabel>

#include "archive/EventRecords.h"

namespace archive::ui {

struct EventLabels {
    QLabel *lablNEv = nullptr, *lablDataEv = nullptr, *lablRESET = nullptr, *lablNTX = nullptr;
    std::array<QLabel *, 8> lblINPe{};
    std::array<QLabel *, 5> lblDiae{};
    std::array<QLabel *, 4> lblSogliae{};
    std::array<QLabel *, 4> lblIMPe{};
    std::array<QLabel *, 3> labelConn{};
};

// Texts, the text colours the view gives, and the connection boxes' backs.
void ShowEventView(const EventLabels &labels, const EventView &view);

}  // namespace archive::ui
