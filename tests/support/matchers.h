#pragma once
// gmock matchers for expected failures, so a test states the exception and its message in
// one line instead of a try/catch block:
//
//   EXPECT_THAT([&] { q.open(); }, ThrowsMessage<db::UsageError>(HasSubstr("no value")));
//   EXPECT_THAT([&] { q.open(); }, Throws<db::DatabaseError>(SqlState("22012")));
//
// Throws and ThrowsMessage are gmock's; the matchers below read what an exception of the
// database layer carries besides its message.
#include <gmock/gmock.h>

#include <string>

namespace testsupport {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Throws;
using ::testing::ThrowsMessage;

// The exception's SQLSTATE (sqlstate()) equals `code`.
MATCHER_P(SqlState, code, std::string("has SQLSTATE ") + code)
{
    return arg.sqlstate() == std::string(code);
}

// The exception's complete server text (fullMessage()) contains `text`.
MATCHER_P(FullMessageHas, text, std::string("has a full message containing \"") + text + "\"")
{
    return arg.fullMessage().find(text) != std::string::npos;
}

// The exception's complete server text does not contain `text`.
MATCHER_P(FullMessageLacks, text, std::string("has a full message without \"") + text + "\"")
{
    return arg.fullMessage().find(text) == std::string::npos;
}

}  // namespace testsupport
