#pragma once
// The flight's side of the head-to-head link for the duel tool and the tests, which fly
// without the game's flight services (the game takes each message through
// CH2HLink::ReceiveFlightMessage and hands it to the flight's own stream).

#include <functional>
#include <string_view>

#include "frontend/h2h_link.h"

struct HostInputBuffer;

// Every waiting flight message: in-flight lines appended to the host input buffer, voice
// messages to `voice` or, without one, to H2HDeliverVoice. A line that does not fit the
// buffer is dropped whole; returns how many were dropped.
int PumpH2HFlight(CH2HLink& link, HostInputBuffer& buffer,
                  const std::function<void(std::string_view)>& voice = {});
