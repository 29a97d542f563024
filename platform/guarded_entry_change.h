// The order of steps that places or removes a cache folder entry without ever changing one that a
// running launch holds in use. A launch holds the file it checked (a shared lock on POSIX) and the
// VM opens it again by its name later, so a name may change only in three ways: a new file is
// moved to a name that nothing holds yet, in one step that fails when the name appeared meanwhile;
// a file is replaced or removed while its changer holds it exclusively and has confirmed that the
// name still leads to it; and an entry nobody can hold (a link, a socket, a file that cannot be
// opened) is removed under the folder's own lock after a second look that it is still the same.
// Any other order lets two launches that both saw a free name replace each other's file.
//
// The steps are written against an `Entries` type so that the order can be shown with a model of
// a folder as well as run on the real one.
#pragma once

#include <optional>

namespace platform {

enum class MoveOutcome {
    kMoved,        // the entry has the new name; nothing was replaced
    kTargetExists, // something holds the name
    kFailed,
};

enum class TakeOutcome {
    kTaken,      // held exclusively and confirmed at the name, until Release
    kInUse,      // someone holds it, or it changed while it was taken: leave it
    kMissing,    // nothing at the name (any more)
    kUnlockable, // something is there that cannot be held (a link, a socket, an unreadable file)
    kFailed,
};

enum class UnlockableRemoval {
    kRemoved,
    kChanged, // something else is there now: look again
    kBusy,    // the folder's lock is held elsewhere
    kFailed,
};

enum class GuardedOutcome { kDone, kInUse, kFailed };

// Each look may find what another launch did a moment before; this many looks end with kInUse.
inline constexpr int kGuardedLooks = 8;

// How a removal of an entry nobody can hold ends the steps, or none when the name is to be looked
// at again (after a removal too unless removalEnds).
inline std::optional<GuardedOutcome> EndOfUnlockableRemoval(UnlockableRemoval removal,
                                                            bool removalEnds) {
    switch (removal) {
    case UnlockableRemoval::kRemoved:
        return removalEnds ? std::optional(GuardedOutcome::kDone) : std::nullopt;
    case UnlockableRemoval::kChanged:
        return std::nullopt;
    case UnlockableRemoval::kBusy:
        return GuardedOutcome::kInUse;
    case UnlockableRemoval::kFailed:
        break;
    }
    return GuardedOutcome::kFailed;
}

// Moves source to target, replacing what is at target only when nobody holds it.
//
// Entries provides:
//   MoveOutcome MoveWithoutReplacing(const char* source, const char* target);
//   TakeOutcome Take(const char* name);
//   bool ReplaceTaken(const char* source, const char* target);  // only after kTaken of target
//   bool RemoveTaken(const char* name);                           // only after kTaken of name
//   void Release();                                               // after every kTaken
//   UnlockableRemoval RemoveUnlockable(const char* name);
template <class Entries>
GuardedOutcome PlaceGuarded(Entries& entries, const char* source, const char* target) {
    for (int look = 0; look < kGuardedLooks; ++look) {
        switch (entries.MoveWithoutReplacing(source, target)) {
        case MoveOutcome::kMoved:
            return GuardedOutcome::kDone;
        case MoveOutcome::kFailed:
            return GuardedOutcome::kFailed;
        case MoveOutcome::kTargetExists:
            break;
        }
        switch (entries.Take(target)) {
        case TakeOutcome::kTaken: {
            const bool replaced = entries.ReplaceTaken(source, target);
            entries.Release();
            return replaced ? GuardedOutcome::kDone : GuardedOutcome::kFailed;
        }
        case TakeOutcome::kInUse:
            return GuardedOutcome::kInUse;
        case TakeOutcome::kMissing:
            continue; // removed meanwhile: the name is free again
        case TakeOutcome::kUnlockable:
            // Removed or changed: the name is looked at again.
            if (const auto end = EndOfUnlockableRemoval(entries.RemoveUnlockable(target), false))
                return *end;
            continue;
        case TakeOutcome::kFailed:
            return GuardedOutcome::kFailed;
        }
    }
    return GuardedOutcome::kInUse;
}

// Removes the entry `name` unless somebody holds it; kFailed also when nothing is there.
template <class Entries> GuardedOutcome RemoveGuarded(Entries& entries, const char* name) {
    for (int look = 0; look < kGuardedLooks; ++look) {
        switch (entries.Take(name)) {
        case TakeOutcome::kTaken: {
            const bool removed = entries.RemoveTaken(name);
            entries.Release();
            return removed ? GuardedOutcome::kDone : GuardedOutcome::kFailed;
        }
        case TakeOutcome::kInUse:
            return GuardedOutcome::kInUse;
        case TakeOutcome::kMissing:
        case TakeOutcome::kFailed:
            return GuardedOutcome::kFailed;
        case TakeOutcome::kUnlockable:
            if (const auto end = EndOfUnlockableRemoval(entries.RemoveUnlockable(name), true))
                return *end;
            continue;
        }
    }
    return GuardedOutcome::kInUse;
}

} // namespace platform
