#pragma once

// The platform operations the program calls, under their classic names, brought into the
// program's namespace so that they never meet the C library's functions of the same names.
// Only those it calls: the platform has the rest of the classic surface too (putpixel, getmaxx,
// getmaxy, getmaxcolor, getcolor, rand, random, srand), which the title screen's dissolve stage
// would call; that stage never runs (the prompt loop ends only with a key waiting, and the stage
// runs only while none is), so the program leaves it out. getpixel only tells the narration how
// much of the picture a step will change.
#include "platform/console/console.h"
#include "platform/core/cp866.h"
#include "platform/graphics/graphics.h"
#include "platform/run/narrate.h"
#include "platform/run/resume_point.h"

namespace canal {

using platform::circle;
using platform::clearviewport;
using platform::clrscr;
using platform::delay;
using platform::exit;
using platform::floodfill;
using platform::getch;
using platform::getchar;
using platform::getgraphmode;
using platform::getpixel;
using platform::grapherrormsg;
using platform::graphresult;
using platform::initgraph;
using platform::kbhit;
using platform::line;
using platform::narrate_demonstration;
using platform::narrate_gate_step;
using platform::narrate_menu;
using platform::narrate_pass;
using platform::narrate_prompt;
using platform::narrate_reach_step;
using platform::narrate_title;
using platform::outtextxy;
using platform::printf;
using platform::rectangle;
using platform::resume_point;
using platform::scanf;
using platform::setbkcolor;
using platform::setcolor;
using platform::setfillstyle;
using platform::setgraphmode;
using platform::setlinestyle;
using platform::settextstyle;

using platform::cp866::encode;

// What the program tells the narration: the flow classes and the kinds of regulation step.
using platform::FlowClass;
using platform::StepKind;

// The program's integers are those of a 16-bit machine.
using int16 = std::int16_t;

}  // namespace canal
