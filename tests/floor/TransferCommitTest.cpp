#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "floor/FloorFixture.h"

namespace pelvora {
namespace {

using Keys = std::set<std::string, std::less<>>;

// Money moves between places in single commits: a kill between the two halves of a transfer
// would otherwise leave the money in both places, or in neither.
class TransferCommitTest : public testing::FloorFixture {
 protected:
  // The keys of every unit that reached the store while `seconds` were played. A courier's
  // delivery of a sliver too small to change the coins in single precision changes the coins'
  // key not at all; such units are left out, as they move no money anyone could count.
  std::vector<Keys> PlayAndRecord(double seconds) {
    std::vector<Keys> units;
    float load = store->GetFloat("FlyCat0Money", 0);
    store->SetCommitObserver([&](bool durable, const Keys& keys, bool) {
      if (!durable) return;
      float coins = store->GetFloat("CoinFloat", 0);
      bool sliver = keys.size() == 1 && keys.count("FlyCat0Money") && coins + load == coins;
      load = store->GetFloat("FlyCat0Money", 0);
      if (!sliver) units.push_back(keys);
    });
    engine->Advance(seconds, 1.0 / 30);
    store->SetCommitObserver(nullptr);
    return units;
  }
  static bool Has(const Keys& keys, std::string_view key) { return keys.count(key) > 0; }
  static bool HasPile(const Keys& keys) {
    for (const auto& k : keys) {
      if (k.starts_with("Workbench") && k.ends_with("CurrentCoin")) return true;
    }
    return false;
  }
};

TEST_F(TransferCommitTest, EachPlaceMoneyLeavesChangesInTheSameCommitAsThePlaceItReaches) {
  StartGame();
  Open(1);
  std::vector<Keys> units = PlayAndRecord(240);
  struct Seen {
    int sales = 0, handOvers = 0, banked = 0, loads = 0, deliveries = 0;
  } seen;
  for (const Keys& u : units) {
    bool courier = Has(u, "FlyCat0Money");
    bool coins = Has(u, "CoinFloat");
    bool manager = Has(u, "BossMoney");
    bool treasury = Has(u, "TreasuryMoney");
    bool pile = HasPile(u);
    bool takings = Has(u, "TakingsTotal");
    // Every unit that touches one place of the money touches the place it came from or went to.
    EXPECT_TRUE(!pile || (takings || manager)) << "a pile changes only by a sale or a hand-over";
    EXPECT_TRUE(!takings || pile) << "takings land on a pile";
    EXPECT_TRUE(!manager || (pile || treasury)) << "the manager's load comes from a pile or goes to the treasury";
    EXPECT_TRUE(!treasury || (manager || courier)) << "the treasury takes from the manager or gives to a courier";
    EXPECT_TRUE(!courier || (treasury || coins)) << "a courier loads from the treasury or delivers to the coins";
    seen.sales += takings;
    seen.handOvers += pile && manager;
    seen.banked += manager && treasury;
    seen.loads += courier && treasury;
    seen.deliveries += courier && coins;
  }
  // The shop ran its whole chain, so each kind of transfer was checked.
  EXPECT_GT(seen.sales, 0);
  EXPECT_GT(seen.handOvers, 0);
  EXPECT_GT(seen.banked, 0);
  EXPECT_GT(seen.loads, 0);
  EXPECT_GT(seen.deliveries, 0);
}

TEST_F(TransferCommitTest, APurchaseIsChargedOnlyForWhatIsGivenAndInOneCommit) {
  StartGame();
  float coins = progress().coinFloat();
  EXPECT_FALSE(progress().Purchase(coins + 1, [] { return true; })) << "one coin short";
  EXPECT_FALSE(progress().Purchase(10, [] { return false; })) << "nothing given, nothing charged";
  EXPECT_EQ(progress().coinFloat(), coins);
  std::vector<Keys> units;
  store->SetCommitObserver([&](bool durable, const Keys& keys, bool) {
    if (durable) units.push_back(keys);
  });
  EXPECT_TRUE(progress().Purchase(coins, [&] {
    progress().UpdateSecurityLevel(1);
    return true;
  })) << "exactly enough";
  store->SetCommitObserver(nullptr);
  EXPECT_EQ(progress().coinFloat(), 0);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_TRUE(Has(units[0], "CoinFloat") && Has(units[0], "SecurityLevel"));
}

}  // namespace
}  // namespace pelvora
