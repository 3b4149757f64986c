/*
 * Runs the game executable as a child process against a local reference server and judges it by
 * exit code, printed text and the files it leaves. RunGame blocks until the child has ended, so
 * the server's records and the folders can be read straight afterwards. Later runs in the update
 * test build on what earlier ones left in the game folder.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <httplib.h>

#include "BackendFixture.h"

extern char** environ;

namespace pelvora {
namespace {

namespace fs = std::filesystem;

// The game executable run with `args`; its exit code, standard output and error kept.
struct Outcome {
  // Stays -1 if the child could not be started.
  int exit = -1;
  std::string out, err;
};

Outcome RunGame(std::vector<std::string> args, const testing::TempFolder& logs) {
  std::string outPath = (logs / "out.txt").string(), errPath = (logs / "err.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Inserted before the pointers are taken, since growing args may move its strings; args is then
  // left alone so that argv stays valid.
  args.insert(args.begin(), PELVORA_GAME);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome r;
  pid_t pid = 0;
  if (posix_spawn(&pid, PELVORA_GAME, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // As in a shell, death by a signal gives 128 plus its number, so signal 11 reads as 139.
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = Resources::ReadFile(outPath).value_or("");
  r.err = Resources::ReadFile(errPath).value_or("");
  return r;
}

class CommandLine : public testing::WithServer {
 protected:
  testing::TempFolder logs, game;
};

TEST_F(CommandLine, UpdateFetchesAChangedTableAndNothingOutsideRes) {
  // The extra line break makes the served table differ from the built-in one, so finding it under
  // res proves the download.
  std::string table = Resources::LoadText("data/TreasuryData").value() + "\n";
  serverDir.Write("update/android/bundle_list",
                  R"({"id":2,"version":"2","resource":{"data/TreasuryData.csv":"2","data/NumberData.csv":"1"}})");
  serverDir.Write("update/android/data/TreasuryData.csv", table);
  Outcome first = RunGame({"update", "--services", server->origin(), "--data-dir", game.str()}, logs);
  EXPECT_EQ(first.exit, 0) << first.err;
  EXPECT_EQ(first.out, "Updated from version 1 to 2: fetched 1 file: data/TreasuryData.csv\n");
  EXPECT_EQ(Resources::ReadFile((game / "res/data/TreasuryData.csv").string()), table);

  Outcome again = RunGame({"update", "--services", server->origin(), "--data-dir", game.str()}, logs);
  EXPECT_EQ(again.exit, 0) << again.err;
  EXPECT_EQ(again.out, "Up to date at version 2: no file differs\n");

  // The path ../evil leads from update/android to this existing file, so the refusal cannot be put
  // down to a missing download.
  serverDir.Write("update/evil", "evil");
  serverDir.Write("update/android/bundle_list", R"({"version":"3","resource":{"../evil":"1"}})");
  Outcome evil = RunGame({"update", "--services", server->origin(), "--data-dir", game.str()}, logs);
  EXPECT_EQ(evil.exit, 1);
  EXPECT_NE(evil.err.find("pelvora: the update failed: \"../evil\": a \"..\" part."), std::string::npos) << evil.err;
  // A ".." taken from res would land in the game folder, and one taken from the game folder in its
  // parent; both places are checked.
  EXPECT_FALSE(fs::exists(game / "evil"));
  EXPECT_FALSE(fs::exists(fs::path(game.str()).parent_path() / "evil"));
  EXPECT_NE(Resources::ReadFile((game / "res/bundle_list").string()).value_or("").find("\"version\":\"2\""),
            std::string::npos);

  // Wrong usage ends with 2, a failed update with 1.
  Outcome bad = RunGame({"update", "--headless"}, logs);
  EXPECT_EQ(bad.exit, 2);
  EXPECT_NE(bad.err.find("update takes --services URL, --data-dir DIR and --resources DIR"), std::string::npos);
}

TEST_F(CommandLine, TheGameRegistersLogsInAndSendsTheCrashLogOfAnEarlierRun) {
  game.Write("log.txt", "Unhandled exception std::logic_error: an earlier run\naccount: \ndevice: pc\n");
  // Registration, login and report must all finish within the four seconds of this run, as nothing
  // afterwards waits for them.
  Outcome run = RunGame({"--headless", "--realtime", "--seconds", "4", "--services", server->origin(), "--data-dir",
                     game.str()},
                    logs);
  EXPECT_EQ(run.exit, 0) << run.err;
  auto devices = server->store().Devices();
  ASSERT_EQ(devices.size(), 1u);
  ASSERT_EQ(server->store().Logins().size(), 1u);
  httplib::Client client("127.0.0.1", server->port());
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find(devices[0].udid), std::string::npos);
  EXPECT_NE(page->body.find("Unhandled exception std::logic_error: an earlier run"), std::string::npos);
  EXPECT_FALSE(fs::exists(game / "log.txt"));
}

}  // namespace
}  // namespace pelvora
