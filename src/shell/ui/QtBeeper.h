#pragma once
#include "link/Port.h"

// The system beep.
class QtBeeper : public Beeper {
public:
    void beep() override;
};
