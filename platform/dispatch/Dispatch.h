#pragma once

// The dispatch layer in one include: queues, timers, waits and run loops.
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Diagnostics.h"
#include "platform/dispatch/ExternalWork.h"
#include "platform/dispatch/Group.h"
#include "platform/dispatch/Once.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/dispatch/Timer.h"
