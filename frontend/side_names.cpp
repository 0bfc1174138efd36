/*
 * Puts the names of the sides into the platform's string table as defaults, once however often it
 * is asked.
 */
#include "frontend/side_names.h"

#include <mutex>

#include "platform/base/string_table.h"

namespace {

// In each pair the odd id is the Allied or United Nations side, the even id its opponent.
const platform::StringResource kSideNames[] = {
    {5955, "Allied Forces, European Theater of Operations"},
    {5956, "Axis Forces, European Theater of Operations"},
    {5957, "Allied Forces, Pacific Theater of Operations"},
    {5958, "Axis Forces, Pacific Theater of Operations"},
    {5959, "Allied Forces, The Great War"},
    {5960, "Central Powers, The Great War"},
    {5961, "United Nations Forces"},
    {5962, "North Korean Forces"},
};

}  // namespace

void RegisterSideNames() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kSideNames); });
}
