#pragma once

#include "AppError.h"
#include "Prompts.h"

#include <utility>

// Runs one UI handler; an AppError it throws ends the handler and is shown in the error box.
// A LinkLost was reported when the link failed, a WriteRefused when the commit failed; neither
// is shown again.
template<typename F> void guarded(Prompts &prompts, F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const LinkLost &) {
    } catch (const WriteRefused &) {
    } catch (const AppError &e) {
        prompts.error(e.message());
    }
}
