// Static fields whose values a run owns: each run starts from the field's first value, two
// fields of one type keep their own values, and what one run wrote no later run sees.
#include "platform/core/RunValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {
struct Fields {
    static RunValue<bool> flag;
    static RunValue<bool> other;
    static RunValue<std::vector<std::string>> names;
};
RunValue<bool> Fields::flag{true};
RunValue<bool> Fields::other{false};
RunValue<std::vector<std::string>> Fields::names;
}  // namespace

TEST(RunValue, EachRunStartsFromTheFirstValueAndKeepsItsFieldsApart) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Application app;
        EXPECT_TRUE(Fields::flag);
        EXPECT_FALSE(Fields::other);
        EXPECT_TRUE(Fields::names->empty());
        Fields::flag = false;
        Fields::names->push_back("left behind");
        EXPECT_FALSE(Fields::flag);
        EXPECT_FALSE(Fields::other);  // a field of the same type is a value of its own
        EXPECT_EQ(Fields::names.get(), std::vector<std::string>{"left behind"});
        EXPECT_TRUE(Fields::flag.first());
    }
}

TEST(RunValueDeathTest, AskingOutsideAnyRunStopsWithOneLine) {
    EXPECT_DEATH((void)Fields::flag.get(), "a run's value is asked for outside any application");
}
