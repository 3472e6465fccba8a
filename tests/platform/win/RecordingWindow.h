// A window handler for tests: records every message it gets and lets a test act on one.
#pragma once

#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

class RecordingWindow : public WindowHandler {
public:
    struct Received {
        HWND hwnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    using Reaction = std::function<LRESULT(HWND, WPARAM, LPARAM)>;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        received.push_back({hwnd, message, wParam, lParam});
        if (auto it = reactions.find(message); it != reactions.end()) {
            return it->second(hwnd, wParam, lParam);
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    // The received messages of one kind, in order.
    std::vector<Received> Of(UINT message) const {
        std::vector<Received> found;
        for (const auto& r : received) {
            if (r.message == message) {
                found.push_back(r);
            }
        }
        return found;
    }
    // The message numbers received, leaving out those a test does not care about.
    std::vector<UINT> Messages(std::vector<UINT> ignored = {WM_SETCURSOR, WM_ERASEBKGND,
                                                            WM_PAINT}) const {
        std::vector<UINT> numbers;
        for (const auto& r : received) {
            if (std::find(ignored.begin(), ignored.end(), r.message) == ignored.end()) {
                numbers.push_back(r.message);
            }
        }
        return numbers;
    }

    std::vector<Received> received;
    std::map<UINT, Reaction> reactions;
};
