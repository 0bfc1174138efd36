// The adaptive music engine: up to four loaded music programs (sound drivers), each with four
// audio drivers that walk the program one state per tick and keep the driver's four queues
// filled; and the reader of the text programs.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "sound/quelto.h"
#include "sound/queues.h"

namespace quelto {

namespace {

// Turned on by ZMTR_init before it allocates anything and off by ZMTR_shutdown; ZMTR_readDO and
// ZMTR_checkState do nothing while it is false.
bool g_zamtorOn = false;
RandomSource g_random = nullptr;

// Accepts a negative slot, so callers can pass a failed checkCode result straight in and test only
// for null.
ADrv* AudioDriverAt(int slot) {
    if (slot < 0 || slot >= QELT_g_ADRVary.size || QELT_g_ADRVary.objects == nullptr) {
        return nullptr;
    }
    return static_cast<ADrv*>(QELT_g_ADRVary.objects[slot]);
}

SDrv* SoundDriverAt(int slot) {
    if (slot < 0 || slot >= QELT_g_SDRVary.size || QELT_g_SDRVary.objects == nullptr) {
        return nullptr;
    }
    return static_cast<SDrv*>(QELT_g_SDRVary.objects[slot]);
}

// Goes from driver to parent to queue code. A myQueue of -1, meaning no queue chosen, gives null
// like a stale code does.
QELT_que* QueueOfDriver(const ADrv* d) {
    SDrv* parent = SoundDriverAt(d->parent);
    if (parent == nullptr || d->myQueue < 0 || d->myQueue > 3) {
        return nullptr;
    }
    return QueueOfCode(static_cast<int32_t>(parent->qCodes[d->myQueue]));
}

// The table entries are set to null after the delete, so a later lookup by slot finds nothing
// instead of a dead object. Queue codes live in the sound drivers, so the queues have to be given
// back before this runs.
void DestroyDrivers() {
    for (int i = 0; i < QELT_g_SDRVary.size; ++i) {
        delete SoundDriverAt(i);
        QELT_g_SDRVary.objects[i] = nullptr;
    }
    for (int i = 0; i < QELT_g_ADRVary.size; ++i) {
        delete AudioDriverAt(i);
        QELT_g_ADRVary.objects[i] = nullptr;
    }
}

}  // namespace

// Passing null goes back to std::rand.
void SetRandomSource(RandomSource source) { g_random = source; }

// Without an installed source the result lies in 1..n: for n = 100 the remainder 0..99 is shifted
// to 1..100. An installed source's result is returned unchanged. A non-positive n gives 1, which
// also keeps the remainder from dividing by zero.
int DC_random(int n) {
    if (n <= 0) {
        return 1;
    }
    if (g_random != nullptr) {
        return g_random(n);
    }
    return std::rand() % n + 1;
}

ADrv* AudioDriverOfCode(uint32_t code) {
    const int slot = QELT_g_ADRVary.checkCode(static_cast<int32_t>(code));
    return slot < 0 ? nullptr : AudioDriverAt(slot);
}

// A queue whose driver is -1 belongs to no program, which is how ReleaseEngine and a failed
// ZMTR_readDO leave it.
SDrv* SoundDriverOf(const QELT_que* q) {
    if (q == nullptr || q->driver < 0) {
        return nullptr;
    }
    return SoundDriverAt(q->driver);
}

// Everything returns to the defaults except parent and slot. Those two say where the driver sits
// in the tables, and QueueOfDriver and stopAD still need them afterwards.
void ADrv::reset() {
    const int32_t keepParent = parent, keepSlot = slot;
    *this = ADrv();
    parent = keepParent;
    slot = keepSlot;
}

// Only lifts the stop flag; the caller must have set current, parent and slot already, because
// Interrupted holds back a driver without them.
void ADrv::start() {
    errorf("ADrv::start");
    stopped = 0;
}

void ADrv::stop() {
    errorf("ADrv::stop");
    reset();
}

void SDrv::reset() {
    errorf("SDrv:%d:reset", number);
    activeCount = 0;
    for (int i = 0; i < 4; ++i) {
        adCodes[i] = 0;
        qCodes[i] = 0;
    }
    for (auto& h : history) {
        h = 0;
    }
}

// The newest state sits in history[15] and older ones move towards index 0, where the oldest drops
// out. Repeating the newest state adds no entry.
void SDrv::pushHistory(int state) {
    if (history[15] == state) {
        return;
    }
    for (int i = 0; i < 15; ++i) {
        history[i] = history[i + 1];
    }
    history[15] = state;
}

// Resets the four audio drivers first, so none can add another sound, and then winds down the
// queues. A code that no longer resolves is logged and skipped, and the rest are still handled.
// The program stays loaded and keeps its codes.
void SDrv::stopState() {
    errorf("SDrv:%d:stopState", number);
    errorf("Clearing ADs...");
    for (int i = 0; i < 4; ++i) {
        ADrv* d = AudioDriverOfCode(adCodes[i]);
        if (d == nullptr) {
            errorf("SDrv:%d:stopState : AD checkCode failed for AD %d!", number, i);
            continue;
        }
        d->stop();
    }
    errorf("Clearing Qs...");
    for (int i = 0; i < 4; ++i) {
        QELT_que* q = QueueOfCode(static_cast<int32_t>(qCodes[i]));
        if (q == nullptr) {
            errorf("SDrv:%d:stopState : Q checkCode failed for Q %d!", number, i);
            continue;
        }
        // Nothing is queued and nothing sounds, so there is nothing to stop.
        if (q->count == 0 && !(QELT_g_QUEary.flags[q->index] & kSlotPlaying)) {
            continue;
        }
        // A head still sounding finishes (its loop ends there); anything else stops.
        const bool sounding = (QELT_g_QUEary.flags[q->index] & kSlotPlaying) && HeadObject(q) != nullptr;
        if (sounding) {
            emptyQ(q);
        } else {
            stopQ(q);
        }
    }
    activeCount = 0;
}

// Runs the sub-program numbered state on the first audio driver; the other three join only through
// startAD. ZMTR_checkState and ZMTR_panic call stopState first, so all four are idle by then.
void SDrv::startState(int state) {
    errorf("SDrv:%d:startState %d", number, state);
    const int slot = QELT_g_ADRVary.checkCode(static_cast<int32_t>(adCodes[0]));
    ADrv* d = AudioDriverAt(slot);
    if (slot < 0) {
        errorf("SDrv:%d:startState : AD checkCode failed for AD 0!", number);
        return;
    }
    if (d == nullptr) {
        errorf("startState: NULL ADrv in SD %u!", static_cast<unsigned>(number));
        return;
    }
    d->reset();
    d->parent = number;
    d->slot = slot;
    // State 0 means silence: the driver stays at current 0, which update() skips, and an
    // activeCount of 0 makes ZMTR_tick pass over the whole program. Sub-program 0 can therefore be
    // reached only by a spawn or a call, not from here.
    if (state <= 0 || state >= kSubPrograms) {
        d->current = 0;
        activeCount = 0;
        return;
    }
    d->current = subStart[state];
    d->start();
    activeCount = 1;
}

// Spawns a sub-program on the first of the four audio drivers that is idle, that is, whose current
// is 0. With all four busy the request is dropped without a message.
void SDrv::startAD(int sub) {
    errorf("SDrv:%d:startAD %d", number, sub);
    if (sub < 0 || sub >= kSubPrograms) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const int slot = QELT_g_ADRVary.checkCode(static_cast<int32_t>(adCodes[i]));
        ADrv* d = AudioDriverAt(slot);
        if (slot < 0 || d == nullptr) {
            errorf("SDrv:%d:startAD : AD checkCode failed for AD %d!", number, i);
            return;
        }
        if (d->current == 0) {
            d->current = subStart[sub];
            d->parent = number;
            d->slot = slot;
            d->start();
            ++activeCount;
            return;
        }
    }
}

// Takes a slot in the audio driver table, not an index 0..3, so each code is resolved and compared
// with it. Only a driver whose parent is this sound driver is stopped, and activeCount drops by
// one with it.
void SDrv::stopAD(int slot) {
    errorf("SDrv:%d:stopAD %d", number, slot);
    for (int i = 0; i < 4; ++i) {
        const int s = QELT_g_ADRVary.checkCode(static_cast<int32_t>(adCodes[i]));
        if (s != slot || s < 0) {
            continue;
        }
        ADrv* d = AudioDriverAt(s);
        if (d == nullptr) {
            break;
        }
        if (d->parent != number) {
            errorf("SDrv:%d:stopAD : non-parent SD trying to stop %d!", number, slot);
            return;
        }
        d->stop();
        --activeCount;
        return;
    }
    errorf("SDrv:%d:stopAD : could not find valid AD %d!", number, slot);
}

// Gives each busy driver one step, in index order. A driver spawned during the loop takes its
// first step in the same tick if its index is higher than the spawner's; otherwise it waits for
// the next tick.
void SDrv::update() {
    for (int i = 0; i < 4; ++i) {
        ADrv* d = AudioDriverOfCode(adCodes[i]);
        if (d == nullptr) {
            errorf("SDrv:%d:update : AD checkCode failed for AD %d!", number, i);
            continue;
        }
        if (d->current != 0) {
            DC_Think(d, subStart, i, states);
        }
    }
}

// Looks the pointer up in the table first, so a driver the table does not hold is left alone.
void DC_kill(ADrv* driver) {
    for (int i = 0; i < QELT_g_ADRVary.size; ++i) {
        if (AudioDriverAt(i) == driver) {
            driver->stop();
            errorf("Brain seizure: %d", i);
            return;
        }
    }
}

void ZMTR_tick() {
    for (int i = 0; i < QELT_g_SDRVary.size; ++i) {
        SDrv* sd = SoundDriverAt(i);
        if (sd != nullptr && sd->activeCount > 0) {
            sd->update();
        }
    }
}

// --- the reader ---

int DC_init(const char* path, int32_t* subStart, DoState* states, int32_t* highestSub) {
    std::FILE* file = path != nullptr ? std::fopen(path, "r") : nullptr;
    if (file == nullptr) {
        return 0;
    }
    *highestSub = 0;
    for (int i = 0; i < kSubPrograms; ++i) {
        subStart[i] = 0;
    }
    for (int i = 0; i < kStates; ++i) {
        states[i] = DoState();
    }
    // A line longer than 79 characters reads as several lines.
    char line[80];
    bool inBlock = false;
    int base = 1;
    int highestIndex = 0;
    // Numbers a line leaves out keep what the line before gave.
    long n[6] = {};
    bool ok = true;
    while (ok && std::fgets(line, sizeof line, file) != nullptr) {
        const size_t length = std::strcspn(line, "\r\n");
        line[length] = '\0';
        // Comments and blank lines are dropped before the block test, so they may stand inside a
        // block or between blocks.
        if (line[0] == '#' || length == 0) {
            continue;
        }
        if (!inBlock) {
            if (line[0] == '.') {
                break;
            }
            int sub = -1;
            char extra = 0;
            // The %c catches trailing text: "12" converts one item and passes, "12 x" converts two
            // and fails. Trailing blanks are harmless because the space in the format skips them.
            if (std::sscanf(line, "%d %c", &sub, &extra) != 1 || sub < 0 || sub >= kSubPrograms) {
                ok = false;
                break;
            }
            // Blocks are packed one after another. The first starts at 1, so index 0 is never
            // filled and can mean "idle"; if it uses states 0 to 4 they land at 1 to 5 and the
            // next block starts at 6. A repeated sub-program number makes the later block the one
            // that counts.
            base = highestIndex + 1;
            subStart[sub] = base;
            if (sub > *highestSub) {
                *highestSub = sub;
            }
            inBlock = true;
            continue;
        }
        if (line[0] == '.') {
            inBlock = false;
            continue;
        }
        int got = 0;
        const char* p = line;
        // Takes at most six numbers and stops at the first thing that is not one. Since n lives
        // outside the loop, values carry over even from a previous block, but as raw relative
        // numbers that are resolved against the current base.
        while (got < 6) {
            char* end = nullptr;
            const long value = std::strtol(p, &end, 10);
            if (end == p) {
                break;
            }
            n[got++] = value;
            p = end;
        }
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        }
        // A state needs at least its number and its kind. Anything left over, such as a seventh
        // number or a word, rejects the whole program.
        if (got < 2 || *p != '\0') {
            ok = false;
            break;
        }
        const long number = n[0];
        if (number < 0 || base + number >= kStates) {
            errorf("DC_init: DO file too big");
            ok = false;
            break;
        }
        const int index = base + static_cast<int>(number);
        // Lines may come in any order, so the maximum is tracked rather than the last index; the
        // next block then cannot overlap this one.
        if (index > highestIndex) {
            highestIndex = index;
        }
        // Targets are relative to the block; anything that does not land inside the program
        // becomes 0, which stops the driver that reaches it.
        auto target = [&](long relative) -> int32_t {
            // With base 6, relative target 2 becomes state 8, while -1 becomes 0. As base is at
            // least 1, a valid target never comes out as 0.
            const long absolute = base + relative;
            return (relative < 0 || absolute >= kStates) ? 0 : static_cast<int32_t>(absolute);
        };
        // Clamps instead of wrapping where long is wider than 32 bits: 3000000000 becomes
        // 2147483647.
        auto narrow = [](long v) -> int32_t {
            return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
        };
        DoState& s = states[index];
        s.kind = narrow(n[1]);
        const long a = n[2], b = n[3], c = n[4], d = n[5];
        // The operands mean different things for each kind, so this mapping has to agree with the
        // fields DC_Think reads for the same kind. Jump targets go through target() and become
        // absolute; plain values go through narrow().
        switch (s.kind) {
        case 0:
            s.arg = narrow(a), s.alt = target(b), s.next = target(c);
            break;
        case 1:
        case 2:
            // These kinds carry no second operand. The -1 in alt makes a spawn through kind 2 fail
            // PlaySound's range test.
            s.arg = narrow(a), s.alt = -1, s.next = target(b);
            break;
        case 3:
            s.arg = narrow(a), s.value = narrow(b), s.alt = target(c), s.next = target(d);
            break;
        case 5:
        case 6:
        case 19:
            // For a call, kind 6, arg is the sub-program number and next is the state to resume at
            // after the return.
            s.arg = narrow(a), s.alt = narrow(b), s.next = target(c);
            break;
        case 7:
            s.arg = narrow(a);
            break;
        case 12:
            // The jump target itself is kept in arg, already absolute.
            s.arg = target(a);
            break;
        case 13:
        case 17:
            s.arg = narrow(a), s.alt = target(b);
            break;
        case 14:
        case 15:
            s.arg = narrow(a), s.alt = target(b), s.next = target(c);
            break;
        case 16:
        case 18:
            s.arg = narrow(a), s.alt = narrow(b), s.next = target(c);
            break;
        default:
            s.arg = narrow(a), s.alt = narrow(b);
            break;
        }
    }
    // The loop is left only by its condition or by break, so the file is closed here on success
    // and on failure alike.
    std::fclose(file);
    return ok ? 1 : 0;
}

// --- one step ---

namespace {

// Tells whether the driver must sit out this tick; its state is then kept and tried again on the
// next one. That is the case when it is stopped, has no place in the tables, or its chosen queue
// is full or cannot be resolved. With no queue chosen it runs freely.
bool Interrupted(ADrv* d) {
    if (d->stopped || d->parent < 0 || d->slot < 0) {
        return true;
    }
    if (d->myQueue == -1) {
        return false;
    }
    QELT_que* q = QueueOfDriver(d);
    if (q == nullptr) {
        errorf("DC_intrpt: Q checkCode failed");
        return true;
    }
    return q->count >= QELT_que::kEntries;
}

// Carries out the operation in arg: 1 queues a sound, 4 queues it and parks the driver, 2 spawns a
// sub-program and 3 ends this driver. The result tells DC_Think whether it may move on to next; a
// sound that cannot be found or queued is logged and skipped, and the driver still advances.
bool PlaySound(ADrv* d, const DoState& s) {
    const int op = s.kind == 2 ? s.arg : s.arg;
    const int32_t x = s.alt;
    SDrv* parent = SoundDriverAt(d->parent);
    switch (op) {
    case 1:
    case 4: {
        if (d->myQueue == -1) {
            errorf("PlaySound: uninitialized MyQ");
            return true;
        }
        QELT_que* q = QueueOfDriver(d);
        if (q == nullptr) {
            errorf("PlaySound: Q checkCode failed");
            return true;
        }
        if (q->count >= QELT_que::kEntries) {
            return true;
        }
        char name[5] = {};
        for (int i = 0; i < 4; ++i) {
            // The operand packs a four-character name with the lowest byte first: 0x44434241 gives
            // "ABCD". The fifth byte of the buffer stays zero and ends the string.
            name[i] = static_cast<char>((static_cast<uint32_t>(x) >> (8 * i)) & 0xFF);
        }
        Snd* master = getNameSnd(name, nullptr, 0);
        if (master == nullptr) {
            errorf("PlaySound: could not find sound name.");
            return true;
        }
        // In each of these settings -1 means "not set" and leaves the sound's own value alone.
        // They are applied before addToQ is given the name.
        if (d->pitch != -1) {
            paramSet(4, static_cast<unsigned long>(d->pitch), master);
        }
        if (d->tempo != -1) {
            paramSet(3, static_cast<unsigned long>(d->tempo), master);
        }
        if (d->pan != -1) {
            paramSet(1, static_cast<unsigned long>(d->pan), master);
        }
        if (d->priority != -1) {
            paramSet(2, static_cast<unsigned long>(d->priority), master);
        }
        if (d->volume != -1) {
            paramSet(0, static_cast<unsigned long>(d->volume), master);
        }
        if (d->cut != -1) {
            master->cutFlag = static_cast<uint8_t>(d->cut);
        }
        if (addToQ(q, name, nullptr)) {
            if (op == 4) {
                errorf("PlaySoundWait(log): adid %d", d->myQueue);
                // Parks the driver: Interrupted holds it until the flag is cleared. DC_Think still
                // moves current to next, so the driver resumes after this state and does not queue
                // the sound again.
                d->stopped = 1;
            }
            // A queue already playing only needed the new entry; an idle one has to be set going.
            if (!(QELT_g_QUEary.flags[q->index] & kSlotPlaying)) {
                playQ(q);
            }
        } else {
            errorf("PlaySound: could not find sound name.");
        }
        return true;
    }
    case 2:
        if (parent != nullptr && x >= 0 && x < kSubPrograms) {
            parent->startAD(x);
        }
        return true;
    case 3:
        if (parent != nullptr) {
            parent->stopAD(d->slot);
        }
        // stopAD has reset the driver, so false keeps DC_Think from writing next into it and
        // bringing it back to life.
        return false;
    default:
        return true;
    }
}

// Stores a property on the driver. Pan, pitch, tempo, volume, priority and cut take effect only
// when PlaySound next queues a sound.
void ApplySet(ADrv* d, const DoState& s) {
    const int32_t v = s.alt;
    switch (s.arg) {
    case 1:
        d->track = v;
        // The track reaches the queue only if one is already chosen; property 2 does not copy it
        // over, so a program has to pick its queue before setting the track.
        if (d->myQueue != -1) {
            if (QELT_que* q = QueueOfDriver(d)) {
                q->track = static_cast<uint8_t>(v);
            } else {
                errorf("set_MyTrack: Q checkCode failed");
            }
        }
        break;
    case 2:
        // Only one of the sound driver's four queues can be fed.
        d->myQueue = (v >= 0 && v <= 3) ? v : -1;
        break;
    case 3:
        d->pan = v;
        break;
    case 4:
        d->pitch = v;
        break;
    case 5:
        d->tempo = v;
        break;
    case 6:
        d->volume = v;
        break;
    case 7:
        d->priority = v;
        break;
    case 8:
        d->cut = v;
        break;
    case 51:
        // userA and userB do not affect playback here; they are variables a program sets and then
        // tests through ApplTestProp.
        d->userA = v;
        break;
    case 52:
        d->userB = v;
        break;
    default:
        errorf("DC_ApplSet: strange switch ZAMTOR property %d", s.arg);
        break;
    }
}

// Selector 0 is greater, 1 is equal and anything else is less.
bool Compare(int32_t field, int which, int32_t value) {
    switch (which) {
    case 0:
        return field > value;
    case 1:
        return field == value;
    default:
        return field < value;
    }
}

bool ApplTestProp(const ADrv* d, const DoState& s) {
    const int test = s.arg;
    // Tests 1 to 3 compare a fresh roll of 1..100. With test 1 and value 75 the condition holds
    // for 76 to 100, a chance of 25 in 100.
    if (test >= 1 && test <= 3) {
        return Compare(DC_random(100), test - 1, s.value);
    }
    // The order of this array fixes the test numbers, with three in a row for each field (greater,
    // equal, less). Test 14 gives (14 - 7) / 3 = 2 and (14 - 7) % 3 = 1, so it asks whether volume
    // equals the value. Inserting or reordering a field would change the meaning of existing
    // programs.
    const int32_t* fields[] = {&d->userA, &d->userB, &d->volume, &d->pitch, &d->tempo, &d->pan, &d->priority};
    if (test >= 7 && test <= 27) {
        return Compare(*fields[(test - 7) / 3], (test - 7) % 3, s.value);
    }
    if (test == 28) {
        return d->cut == s.value;
    }
    errorf("DC_ApplTestProp: strange switch ZAMTOR test_property %d", test);
    return false;
}

}  // namespace

// Executes the single state the driver stands on and picks the one for the next tick. A new
// current of 0 makes the driver idle, since update() no longer calls this for it.
void DC_Think(ADrv* d, const int32_t* subStart, int number, const DoState* states) {
    (void)number;
    if (Interrupted(d)) {
        return;
    }
    const int index = d->current;
    // Checked before the table is indexed; a driver outside 1..kStates-1 is stopped.
    if (index < 1 || index >= kStates) {
        errorf("Drone suffers brain failure at state %d\n", index);
        DC_kill(d);
        return;
    }
    const DoState& s = states[index];
    switch (s.kind) {
    case 0:
        d->current = s.alt;
        break;
    case 1:
        d->current = s.next;
        break;
    case 12:
        d->current = s.arg;
        break;
    case 2:
    case 19:
        // Advances only if current is still this state, so a change made while the operation ran
        // is not overwritten.
        if (PlaySound(d, s) && d->current == index) {
            d->current = s.next;
        }
        break;
    case 3:
        d->current = ApplTestProp(d, s) ? s.alt : s.next;
        break;
    case 5:
        ApplySet(d, s);
        d->current = s.next;
        break;
    case 6:
        // Tested before the push, so at most kCallDepth calls can be open; one more stops the
        // driver instead of writing past the stack.
        if (d->depth >= kCallDepth) {
            errorf("Stack overflow! %d\n", index);
            DC_kill(d);
            break;
        }
        if (s.arg < 0 || s.arg >= kSubPrograms) {
            // Only sub-programs 0..255 exist.
            errorf("DC_Think: call of sub-program %d", s.arg);
            DC_kill(d);
            break;
        }
        d->stack[d->depth++] = s.next;
        // A trace for the library log only (it discards it unless a sink is installed).
        errorf("calling to new state %d in sub %d", subStart[s.arg], s.arg);
        d->current = subStart[s.arg];
        break;
    case 7:
        // startState and startAD push no return state, so a sub-program they launch has nothing to
        // return to. It ends through operation 3 or a target of 0 instead.
        if (d->depth <= 0) {
            errorf("Stack underflow! %d  (return from spawn?)\n", index);
            DC_kill(d);
            break;
        }
        d->current = d->stack[--d->depth];
        break;
    // current is not changed, so the driver stays on this state and logs again on later ticks.
    default:
        errorf("DC_Think: strange switch ZAMTOR state_kind %d", s.kind);
        break;
    }
}

}  // namespace quelto

using namespace quelto;

namespace {

// Stops every loaded program, gives its queues back and destroys the drivers; the number of
// sound drivers that were playing.
int ReleaseEngine() {
    int active = 0;
    for (int i = 0; i < QELT_g_SDRVary.size; ++i) {
        SDrv* sd = SoundDriverAt(i);
        if (sd == nullptr) {
            continue;
        }
        // stopState resolves the queues through their codes, so it has to come before the queues
        // are given back below.
        if (sd->activeCount > 0) {
            sd->stopState();
            ++active;
        }
        for (uint32_t code : sd->qCodes) {
            const int slot = QELT_g_QUEary.checkCode(static_cast<int32_t>(code));
            if (QELT_que* q = slot < 0 ? nullptr : QueueAt(slot)) {
                QELT_g_QUEary.unreserve(slot);
                q->driver = -1;
                // Only a queue that is empty and silent is freed here. One still finishing its
                // sound keeps its slot but no longer has an owner.
                if (q->count == 0 && !(QELT_g_QUEary.flags[slot] & kSlotPlaying)) {
                    QELT_g_QUEary.free(slot);
                }
            }
        }
    }
    DestroyDrivers();
    return active;
}

}  // namespace

// Builds four sound drivers and sixteen audio drivers, four for each program that can be loaded.
// Returns 0 when memory runs out.
int ZMTR_init() {
    LibraryLock lock;
    // A second start rebuilds the drivers: the first ones go, with their queues.
    if (g_zamtorOn) {
        ReleaseEngine();
        g_lib.loadedMusicPrograms = 0;
    }
    // Set before the allocations, so that ZMTR_shutdown or another ZMTR_init also releases what a
    // failed start had already built.
    g_zamtorOn = true;
    errorf("-> ZMTR_init");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    QELT_g_SDRVary.init(kTableSoundDrivers, 4);
    for (int i = 0; i < 4; ++i) {
        auto* sd = new (std::nothrow) SDrv();
        if (sd == nullptr) {
            errorf("ZMTR_init: out of memory");
            return 0;
        }
        // The number must equal the table slot: audio drivers and queues store it as their owner,
        // and SoundDriverAt uses it as an index.
        sd->number = i;
        sd->reset();
        QELT_g_SDRVary.objects[i] = sd;
    }
    QELT_g_ADRVary.init(kTableAudioDrivers, 16);
    for (int i = 0; i < 16; ++i) {
        auto* ad = new (std::nothrow) ADrv();
        if (ad == nullptr) {
            errorf("ZMTR_init: out of memory");
            return 0;
        }
        QELT_g_ADRVary.objects[i] = ad;
    }
    errorf("<- ZMTR_init");
    return 1;
}

// Returns 1 even if the engine was not running. A difference between playing and loaded programs
// is only logged.
int ZMTR_shutdown() {
    LibraryLock lock;
    if (!g_zamtorOn) {
        return 1;
    }
    errorf("-> ZMTR_shutdown");
    const int loaded = g_lib.loadedMusicPrograms;
    const int active = ReleaseEngine();
    g_zamtorOn = false;
    g_lib.loadedMusicPrograms = 0;
    if (active != loaded) {
        errorf("ZMTR_shutdown: unmatched SD count.");
    }
    errorf("<- ZMTR_shutdown");
    return 1;
}

// Loads a program and returns its code, or 0 on failure. It claims a sound driver, then four pairs
// of audio driver and queue. Nothing plays until ZMTR_checkState selects a state.
long ZMTR_readDO(char* path) {
    LibraryLock lock;
    if (!g_zamtorOn) {
        errorf("SD/AD getSlot: ZAMTOR is disabled");
        return 0;
    }
    const int sdSlot = QELT_g_SDRVary.getSlot(0, -1);
    SDrv* sd = SoundDriverAt(sdSlot);
    if (sd == nullptr) {
        if (sdSlot >= 0) {
            QELT_g_SDRVary.free(sdSlot);
        }
        errorf("<- ZMTR_readDO: SD getSlot failed");
        return 0;
    }
    // Clears the codes left by an earlier program, so the cleanup below meets only codes this load
    // has stored.
    sd->reset();
    if (!DC_init(path, sd->subStart, sd->states, &sd->highestSub)) {
        QELT_g_SDRVary.free(sdSlot);
        errorf("<- ZMTR_readDO: could not open file.");
        return 0;
    }
    bool ok = true;
    for (int track = 0; track < 4 && ok; ++track) {
        const int ad = QELT_g_ADRVary.getSlot(0, -1);
        if (ad < 0) {
            ok = false;
            break;
        }
        // Stored as soon as the slot is taken, because the cleanup finds what to free through
        // these codes.
        sd->adCodes[track] = static_cast<uint32_t>(QELT_g_ADRVary.makeCode(ad));
        if (ADrv* d = AudioDriverAt(ad)) {
            d->reset();
            d->parent = sd->number;
            d->slot = ad;
        }
        const int qs = QELT_g_QUEary.getSlot(0, -1);
        QELT_que* q = QueueAt(qs);
        if (q == nullptr) {
            if (qs >= 0) {
                QELT_g_QUEary.free(qs);
            }
            ok = false;
            break;
        }
        q->driver = static_cast<int8_t>(sd->number);
        q->count = 0;
        q->pending = 0;
        q->track = 128;
        QELT_g_QUEary.reserve(qs);
        sd->qCodes[track] = static_cast<uint32_t>(QELT_g_QUEary.makeCode(qs));
    }
    if (!ok) {
        errorf("readDO failed");
        errorf("-> readDOgrcflExit");
        // Undoes a partial load. If the queue for track 2 is not available, tracks 0 and 1 give
        // back both parts, track 2 only its audio driver, and track 3 still has zero codes.
        for (int track = 0; track < 4; ++track) {
            const int ad = QELT_g_ADRVary.checkCode(static_cast<int32_t>(sd->adCodes[track]));
            if (ad >= 0) {
                QELT_g_ADRVary.free(ad);
            } else {
                errorf("readDOgrcflExit: AD checkCode failed");
            }
            const int qs = QELT_g_QUEary.checkCode(static_cast<int32_t>(sd->qCodes[track]));
            if (qs >= 0) {
                QELT_g_QUEary.unreserve(qs);
                QELT_g_QUEary.free(qs);
                if (QELT_que* q = QueueAt(qs)) {
                    q->driver = -1;
                }
            } else {
                errorf("readDOgrcflExit: Q checkCode failed");
            }
        }
        sd->reset();
        QELT_g_SDRVary.free(sdSlot);
        errorf("<- readDOgrcflExit");
        return 0;
    }
    ++g_lib.loadedMusicPrograms;
    errorf("<- ZMTR_readDO: init successful.");
    return QELT_g_SDRVary.makeCode(sdSlot);
}

// Switches a loaded program to another state. A state out of range or already current is ignored,
// so repeated calls with the same state do not restart the music.
void ZMTR_checkState(long code, int state) {
    LibraryLock lock;
    if (!g_zamtorOn || !g_lib.zamtor) {
        errorf("ZMTR_checkState: not using ZAMTOR");
        return;
    }
    if (g_lib.loadedMusicPrograms == 0) {
        errorf("checkState: call ZMTR_init first!");
        return;
    }
    // The range is tested while the value is still a long, since narrowing a larger one could turn
    // it into some other program's code.
    const int slot = (code > 0 && code <= INT32_MAX) ? QELT_g_SDRVary.checkCode(static_cast<int32_t>(code)) : -1;
    SDrv* sd = SoundDriverAt(slot);
    if (sd == nullptr) {
        errorf("checkState: SDsig is out of date.");
        return;
    }
    if (state < 0 || state > sd->highestSub || state == sd->currentState()) {
        return;
    }
    // The old state must be stopped first: stopState resets all four audio drivers and zeroes
    // activeCount, which would undo a start made before it.
    sd->stopState();
    sd->pushHistory(state);
    sd->startState(state);
}

// Silences every playing program but leaves it loaded, so ZMTR_checkState can start it again.
// Returns 0 if no program is loaded.
int ZMTR_panic() {
    LibraryLock lock;
    if (g_lib.loadedMusicPrograms == 0) {
        return 0;
    }
    errorf("-> ZMTR_panic");
    for (int i = 0; i < QELT_g_SDRVary.size; ++i) {
        SDrv* sd = SoundDriverAt(i);
        if (sd != nullptr && sd->activeCount > 0) {
            sd->stopState();
            // Recording state 0 puts the silence in the history as the newest state.
            sd->pushHistory(0);
            sd->startState(0);
        }
    }
    errorf("<- ZMTR_panic");
    return 1;
}
