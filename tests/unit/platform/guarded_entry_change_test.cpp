// The order of steps that places and removes cache entries, on a model of a folder in which a
// second launch acts between any two of the first one's steps.
#include "platform/guarded_entry_change.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using platform::GuardedOutcome;
using platform::MoveOutcome;
using platform::PlaceGuarded;
using platform::RemoveGuarded;
using platform::TakeOutcome;
using platform::UnlockableRemoval;

struct Entry {
    std::string owner; // whose file it is ("link" for an entry nobody can hold)
    int holders = 0;   // launches that use it (shared locks)
    bool exclusive = false;
    bool Holdable() const { return owner != "link"; }
};

// A folder and the one fault that matters: a held file that changed its name's content.
struct Folder {
    std::map<std::string, Entry> entries;
    bool lockedByAChanger = false;
    int heldFilesChanged = 0;

    void Drop(const std::string& name) {
        if (entries[name].holders > 0)
            ++heldFilesChanged;
        entries.erase(name);
    }
    std::string OwnerAt(const std::string& name) const {
        const auto found = entries.find(name);
        return found == entries.end() ? "" : found->second.owner;
    }
};

// One launch's view of the folder; before each of its steps another launch may act.
class ModelEntries {
  public:
    ModelEntries(Folder& folder, std::function<void(int)> beforeStep = {})
        : folder_(folder), beforeStep_(std::move(beforeStep)) {}

    MoveOutcome MoveWithoutReplacing(const char* source, const char* target) {
        Step();
        if (folder_.entries.count(target))
            return MoveOutcome::kTargetExists;
        folder_.entries[target] = folder_.entries.at(source);
        folder_.entries.erase(source);
        return MoveOutcome::kMoved;
    }
    TakeOutcome Take(const char* name) {
        Step();
        const auto found = folder_.entries.find(name);
        if (found == folder_.entries.end())
            return TakeOutcome::kMissing;
        if (!found->second.Holdable())
            return TakeOutcome::kUnlockable;
        if (found->second.holders > 0 || found->second.exclusive)
            return TakeOutcome::kInUse;
        found->second.exclusive = true;
        taken_ = name;
        return TakeOutcome::kTaken;
    }
    bool ReplaceTaken(const char* source, const char* target) {
        Step();
        EXPECT_EQ(taken_, target);
        folder_.Drop(target);
        folder_.entries[target] = folder_.entries.at(source);
        folder_.entries.erase(source);
        taken_.clear();
        return true;
    }
    bool RemoveTaken(const char* name) {
        Step();
        EXPECT_EQ(taken_, name);
        folder_.Drop(name);
        taken_.clear();
        return true;
    }
    void Release() {
        if (folder_.entries.count(taken_))
            folder_.entries[taken_].exclusive = false;
        taken_.clear();
    }
    UnlockableRemoval RemoveUnlockable(const char* name) {
        Step();
        if (folder_.lockedByAChanger)
            return UnlockableRemoval::kBusy;
        const auto found = folder_.entries.find(name);
        if (found == folder_.entries.end() || found->second.Holdable())
            return UnlockableRemoval::kChanged;
        folder_.Drop(name);
        return UnlockableRemoval::kRemoved;
    }

  private:
    void Step() {
        if (beforeStep_)
            beforeStep_(steps_);
        ++steps_;
    }

    Folder& folder_;
    std::function<void(int)> beforeStep_;
    std::string taken_;
    int steps_ = 0;
};

constexpr char kName[] = "App.1.0.dat";

// Another launch of another payload under the same name: it places its file as well and, when
// that worked, takes it into use at once, as the check after a placement does.
void RivalPlacesAndHolds(Folder& folder) {
    folder.entries["~rival.tmp"] = Entry{"rival"};
    ModelEntries rival(folder);
    if (PlaceGuarded(rival, "~rival.tmp", kName) == GuardedOutcome::kDone)
        ++folder.entries[kName].holders;
    else
        folder.entries.erase("~rival.tmp");
}

struct Start {
    const char* name;
    std::map<std::string, Entry> entries;
};

class TwoLaunchesOneName : public testing::TestWithParam<Start> {};

// Whatever step the other launch comes in at, the file it holds keeps its name, and this launch
// either has its own file at the name or is told that the name is in use.
TEST_P(TwoLaunchesOneName, AHeldFileIsNeverReplaced) {
    for (int rivalAt = 0; rivalAt < 12; ++rivalAt) {
        SCOPED_TRACE("the other launch acts before step " + std::to_string(rivalAt));
        Folder folder{GetParam().entries};
        folder.entries["~ours.tmp"] = Entry{"ours"};
        ModelEntries ours(folder, [&](int step) {
            if (step == rivalAt)
                RivalPlacesAndHolds(folder);
        });
        const GuardedOutcome outcome = PlaceGuarded(ours, "~ours.tmp", kName);
        EXPECT_EQ(folder.heldFilesChanged, 0);
        if (outcome == GuardedOutcome::kDone) {
            EXPECT_EQ(folder.OwnerAt(kName), "ours");
        } else {
            EXPECT_EQ(outcome, GuardedOutcome::kInUse);
            EXPECT_EQ(folder.OwnerAt(kName), "rival");
            EXPECT_GT(folder.entries[kName].holders, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, TwoLaunchesOneName,
                         testing::Values(Start{"cold", {}},
                                         Start{"a_link_at_the_name", {{kName, Entry{"link"}}}},
                                         Start{"an_old_file_nobody_uses", {{kName, Entry{"old"}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GuardedPlacement, AFileNobodyUsesIsReplacedAndAHeldOneStays) {
    for (const int holders : {0, 1}) {
        Folder folder;
        folder.entries[kName] = Entry{"other payload", holders};
        folder.entries["~ours.tmp"] = Entry{"ours"};
        ModelEntries ours(folder);
        const GuardedOutcome outcome = PlaceGuarded(ours, "~ours.tmp", kName);
        EXPECT_EQ(outcome, holders ? GuardedOutcome::kInUse : GuardedOutcome::kDone);
        EXPECT_EQ(folder.OwnerAt(kName), holders ? "other payload" : "ours");
        EXPECT_EQ(folder.heldFilesChanged, 0);
    }
}

TEST(GuardedPlacement, ALinkGoesOnlyWhenTheFolderLockCanBeHad) {
    Folder folder;
    folder.entries[kName] = Entry{"link"};
    folder.entries["~ours.tmp"] = Entry{"ours"};
    folder.lockedByAChanger = true;
    ModelEntries ours(folder);
    EXPECT_EQ(PlaceGuarded(ours, "~ours.tmp", kName), GuardedOutcome::kInUse);
    EXPECT_EQ(folder.OwnerAt(kName), "link");
    folder.lockedByAChanger = false;
    EXPECT_EQ(PlaceGuarded(ours, "~ours.tmp", kName), GuardedOutcome::kDone);
    EXPECT_EQ(folder.OwnerAt(kName), "ours");
}

// The stale clean-up of another version: it removes an entry nobody holds, and whatever comes in
// at its name meanwhile and is held stays.
TEST(GuardedRemoval, RemovesOnlyWhatNobodyHolds) {
    for (const char* start : {"old", "link"}) {
        for (int rivalAt = 0; rivalAt < 6; ++rivalAt) {
            SCOPED_TRACE(std::string(start) + ", the other launch before step " +
                         std::to_string(rivalAt));
            Folder folder;
            folder.entries[kName] = Entry{start};
            ModelEntries cleaner(folder, [&](int step) {
                // The entry goes (another cleaner removed it, which it can only while nobody
                // holds it), then a launch places its file there and holds it.
                if (step == rivalAt) {
                    if (!folder.entries[kName].exclusive)
                        folder.entries.erase(kName);
                    RivalPlacesAndHolds(folder);
                }
            });
            const GuardedOutcome outcome = RemoveGuarded(cleaner, kName);
            EXPECT_EQ(folder.heldFilesChanged, 0);
            if (outcome == GuardedOutcome::kDone)
                EXPECT_EQ(folder.OwnerAt(kName), "");
            else
                EXPECT_EQ(folder.OwnerAt(kName), "rival");
        }
    }
}

TEST(GuardedRemoval, AHeldFileIsInUse) {
    Folder folder;
    folder.entries[kName] = Entry{"running version", 1};
    ModelEntries cleaner(folder);
    EXPECT_EQ(RemoveGuarded(cleaner, kName), GuardedOutcome::kInUse);
    EXPECT_EQ(folder.OwnerAt(kName), "running version");
}

} // namespace
