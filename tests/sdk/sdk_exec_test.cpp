// A game script under `cove exec`, on a simulated phone with a simulated SDK, logs in through
// SDKManager and gets the SDK's answer in its own Account.LoginSucc.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/cove_exec.h"
#include "support/test_dirs.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

using testing_support::ExecResult;

// Runs Lua scripts under cove exec and judges them by exit status and error output. Each test
// writes an sdk.json and a script into its own TempDir, and this helper adds the platform and
// simulator options to the command line. The script carries its own checks, so the C++ side needs
// just one number to know that it got through.
ExecResult ExecAndroid(const TempDir& dir, const std::string& script, const std::string& sdkFile) {
  return testing_support::RunCoveExec(dir, script, "--platform android --sdk " + dir.str() + "/" + sdkFile);
}

TEST(SdkExec, LoginThroughTheManagerReachesTheScript) {
  TempDir dir;
  WriteFile(dir / "sdk.json", R"({
    "channelName": "qel_cfzl", "channelId": "", "metaData": {"SubChannel": 50},
    "login": {"uid": 1001, "name": "Ann", "vip": true}, "pay": "cancel"
  })");
  // eq raises its error at level 2, so the message points at the failing check and not at the
  // helper. Answers are read after Engine.Step(1), as they arrive on a later frame.
  WriteFile(dir / "login.lua", R"(
    local function eq(a, b, what) if a ~= b then error(what .. ": " .. tostring(a) .. " ~= " .. tostring(b), 2) end end
    local seen = {}
    Account = { LoginSucc = function(s) seen[#seen + 1] = "LoginSucc:" .. s end }
    VipMgr = { PayFinish = function() seen[#seen + 1] = "PayFinish" end,
               PayFail = function() seen[#seen + 1] = "PayFail" end }

    eq(KvUtil.GetChannelName(), "qel_cfzl", "channel")
    eq(KvUtil.GetSubChannel(), "50", "sub-channel")
    SDKManager.Login()
    eq(#seen, 0, "the answer comes on a later frame")
    Engine.Step(1)
    eq(seen[1], "LoginSucc:uid=1001&name=Ann&vip=True", "login")

    -- The script drives the simulator too, and reads back what went out.
    SdkSimulator.LoginSuccess("{}")
    Engine.Step(1)
    eq(seen[2], "LoginSucc:", "empty login")
    SdkSimulator.ClearCalls()
    SDKManager.Commit("Ann|r7|1|3|East|1|42|900")
    eq(table.concat(SdkSimulator.DealTypes(), ","), "4,3,15,19,5,1,2,7", "commit")
    SDKManager.Pay("gem|Gems|http://cb|2|30|ext")
    Engine.Step(1)
    eq(seen[3] .. " " .. seen[4], "PayFinish PayFail", "pay cancel")
    local calls = SdkSimulator.Calls()
    eq(calls[#calls], 'doSdkPay("gem", "Gems", "http://cb", 2, 30, "ext")', "pay call")
    os.exit(7)  -- reached the end
  )");
  ExecResult r = ExecAndroid(dir, "login.lua", "sdk.json");
  // 7 is reached through the last line of the script alone; a failed eq stops the script before
  // that.
  EXPECT_EQ(r.status, 7) << r.err;
}

TEST(SdkExec, BadSimulatorFileIsAClearError) {
  TempDir dir;
  // A number is neither a login object nor a word such as "cancel", so reading the settings fails
  // and the error names the member.
  WriteFile(dir / "sdk.json", R"({"login": 5})");
  WriteFile(dir / "noop.lua", "print('ran')");
  ExecResult r = ExecAndroid(dir, "noop.lua", "sdk.json");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("\"login\" has the wrong type"), std::string::npos) << r.err;
}

}  // namespace
