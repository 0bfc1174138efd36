// Looking from other aircraft: the friendly aircraft within 5000 yards of the own one can be
// viewed in turn (F9), and a viewed aircraft that leaves the range or stops flying gives the
// view to the next one in range.
#pragma once

#include <functional>
#include <string>

// 1 when the aircraft in the slot flies, is of the own aircraft's country and lies within
// 5000 yards of it (horizontally); else 0.
int IsPlaneInViewRange(int slot);
// Views the next aircraft in range after the viewed one (slot order, wrapping), announcing
// it ("Switching to %s." with its player's id); nothing when no other one is in range.
void ViewNextPlaneInRange();
// The own aircraft is viewed again, looking ahead (the panning cleared).
void ResetViewedPlane();
// The player id text of a slot's pilot, for the announcement; the program installs the
// player directory's.
using ViewedPlaneNamer = std::function<std::string(int slot)>;
void SetViewedPlaneNamer(ViewedPlaneNamer namer);
