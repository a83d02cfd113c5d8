// The JSON functions through the interpreter: exploding into variables (every value kind, keys
// made into names, locals), parse errors and their offset, imploding formatted and compact, the
// keyword arguments, and round trips of nested objects, arrays, nulls and odd keys.
#include "func_json.h"

#include <map>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "script_functions.h"

namespace {

using FuncJson = ScriptFunctions;

// The variables below root (upper case) by their names after "ROOT.".
std::map<std::string, std::string> tree_of(const std::string &root) {
  std::map<std::string, std::string> tree;
  int count = 0;
  char **names = pmatch_assign_alias((root + ".*").c_str(), &count, 0, 0, 0);
  for (int k = 0; k < count; k++) {
    char *value = get_variable(names[k]);
    tree[names[k] + root.size() + 1] = value;
    new_free(&value);
  }
  new_free(&names);
  return tree;
}

TEST_F(FuncJson, ExplodeSetsEveryKindOfValue) {
  run("@ x.b.1 = [stale]");
  EXPECT_EQ(echo("$json_explode(x {\"a\":1,\"b\":[true,null,\"s\"],\"c\":false,\"my-key\":\"v\"})"),
            "1");
  const std::map<std::string, std::string> expected = {
      {"A", "1"}, {"B.0", "1"}, {"B.2", "s"}, {"C", "0"}, {"MY_KEY", "v"}};
  EXPECT_EQ(tree_of("X"), expected);  // null deleted x.b.1
  EXPECT_EQ(echo("$x.a $x.b.0 $x.b.2 $x.my_key"), "1 1 s v");

  // Numbers keep their whole value whatever the floating-point settings say.
  const char *numbers =
      "$json_explode(n {\"f\":1.5,\"i\":-3,\"d\":{\"d\":2.5},\"t\":0.1,\"b\":1e21,"
      "\"m\":1000000,\"z\":-0,\"p\":3.141592653589793,\"s\":1e-8})"
      "$n.f $n.i $n.d.d $n.t $n.b $n.m $n.z $n.p $n.s";
  const char *values = "11.5 -3 2.5 0.1 1e+21 1000000 0 3.141592653589793 1e-08";
  EXPECT_EQ(echo(numbers), values);
  set_var_value(FLOATING_POINT_MATH_VAR, "ON", 0);
  set_var_value(FLOATING_POINT_PRECISION_VAR, "3", 0);
  EXPECT_EQ(echo(numbers), values);
  set_var_value(FLOATING_POINT_PRECISION_VAR, "16", 0);
  set_var_value(FLOATING_POINT_MATH_VAR, "OFF", 0);

  // A scalar at the top sets the root itself; empty objects and arrays set nothing.
  EXPECT_EQ(echo("$json_explode(s \"text\")$s"), "1text");
  EXPECT_EQ(echo("$json_explode(e {\"o\":{},\"a\":[]})"), "1");
  EXPECT_TRUE(tree_of("E").empty());
}

TEST_F(FuncJson, ExplodeSetsAVisibleLocalInsteadOfTheGlobal) {
  EXPECT_EQ(run("{^LOCAL l.a old; ECHO $json_explode(l {\"a\":\"new\"}) $l.a}"),
            std::vector<std::string>{"1 new"});
  EXPECT_TRUE(tree_of("L").empty());
}

TEST_F(FuncJson, ParseErrorsAreKeptForJsonError) {
  EXPECT_EQ(echo("[$json_error()]"), "[]");
  EXPECT_EQ(echo("[$json_explode(x {\"a\":})]"), "[]");
  EXPECT_EQ(echo("$json_error()"), "JSON parse error at position 5");
  EXPECT_EQ(echo("[$json_explode(x)]"), "[]");
  EXPECT_EQ(echo("$json_error()"), "JSON parse error at position 0");
  EXPECT_TRUE(tree_of("X").empty());
  EXPECT_EQ(echo("$json_explode(x [1])"), "1");
  EXPECT_EQ(echo("[$json_error()]"), "[]");  // a success forgets the error
  EXPECT_EQ(echo("[$json_explode()]"), "[]");
}

TEST_F(FuncJson, ImplodeFormattedAndCompact) {
  run("@ v.a = 1");
  run("@ v.b.c = [two words]");
  EXPECT_EQ(run("ECHO $json_implode(v)"),
            (std::vector<std::string>{"{", "\t\"A\":\t\"1\",", "\t\"B\":\t{",
                                      "\t\t\"C\":\t\"two words\"", "\t}", "}"}));
  EXPECT_EQ(echo("$json_implode({\"root\":\"v\",\"compact\":true})"),
            "{\"A\":\"1\",\"B\":{\"C\":\"two words\"}}");
  EXPECT_EQ(echo("$json_implode({\"root\":\"v.b\",\"compact\":1})"), "{\"C\":\"two words\"}");
  // The tree is the global one: a local of the same name is not in it.
  EXPECT_EQ(run("{^LOCAL v.a local; ECHO $json_implode({\"root\":\"v\",\"compact\":true})}"),
            std::vector<std::string>{"{\"A\":\"1\",\"B\":{\"C\":\"two words\"}}"});
  run("@ i = 1");
  EXPECT_EQ(echo("$json_implode({\"root\":\"v[$i]\",\"compact\":true})"),
            "");  // v.1 has no children
  EXPECT_EQ(echo("[$json_implode(v.a)]"), "[]");
  EXPECT_EQ(echo("[$json_implode(nosuch)]"), "[]");
  EXPECT_EQ(echo("[$json_implode()]"), "[]");
  EXPECT_EQ(run("ECHO [$json_implode({\"compact\":true})]"),
            (std::vector<std::string>{"kwarg root not found or was invalid", "[]"}));
}

TEST_F(FuncJson, RoundTripsKeepTheTree) {
  const char *texts[] = {
      "{\"a\":{\"b\":{\"c\":{\"d\":\"deep\"}}},\"e\":\"top\"}",
      "{\"list\":[1,[2,3],{\"k\":[true,false,null]}],\"n\":null}",
      "{\"my key\":1,\"a.b\":2,\"\":3,\"\xc3\xbc\":4,\"x-y\":{\"1\":[null,false]}}",
      "[{\"name\":\"first\"},{\"name\":\"second\",\"tags\":[\"t1\",\"t2\"]}]",
      "{\"s\":\"quotes \\\" and \\\\ backslash\",\"u\":\"caf\\u00e9\"}",
  };
  for (const char *text : texts) {
    ASSERT_EQ(echo(std::string("$json_explode(rt1 ") + text + ")"), "1") << text;
    std::map<std::string, std::string> first = tree_of("RT1");
    EXPECT_FALSE(first.empty()) << text;
    run("@ json = json_implode({\"root\":\"rt1\",\"compact\":true})");
    EXPECT_EQ(echo("$json_explode(rt2 $json)"), "1") << text;
    EXPECT_EQ(tree_of("RT2"), first) << text;
    run("@ json = json_implode(rt2)");  // the formatted text reads back the same
    EXPECT_EQ(echo("$json_explode(rt3 $json)"), "1") << text;
    EXPECT_EQ(tree_of("RT3"), first) << text;
    destroy_var_aliases(&globals);
  }

  // Odd keys become names; values all become strings; nulls are gone.
  echo(
      "$json_explode(odd {\"my "
      "key\":1,\"a.b\":2,\"\":3,\"\xc3\xbc\":4,\"x-y\":{\"1\":[null,false]}})");
  EXPECT_EQ(
      echo("$json_implode({\"root\":\"odd\",\"compact\":true})"),
      "{\"\":\"3\",\"A_B\":\"2\",\"MY_KEY\":\"1\",\"X_Y\":{\"1\":{\"1\":\"0\"}},\"__\":\"4\"}");
}

// What a round trip through variables makes of a document: numbers and booleans come back as
// strings, a null member is gone, and an array is an object keyed by position, without its nulls.
TEST_F(FuncJson, RoundTripOfNullsAndArrays) {
  ASSERT_EQ(echo("$json_explode(rn {\"n\":null,\"a\":[1,null,2.5,[true]],\"d\":0.1})"), "1");
  EXPECT_EQ(echo("$json_implode({\"root\":\"rn\",\"compact\":true})"),
            "{\"A\":{\"0\":\"1\",\"2\":\"2.5\",\"3\":{\"0\":\"1\"}},\"D\":\"0.1\"}");
}

TEST_F(FuncJson, JsontestSaysItsKeywordArguments) {
  EXPECT_EQ(run("ECHO [$jsontest({\"name1\":\"n\",\"flag\":\"f\"})]"),
            (std::vector<std::string>{"name1 is n", "flag is f", "[]"}));
  EXPECT_EQ(run("ECHO [$jsontest({\"name1\":\"n\"})]"),
            (std::vector<std::string>{"kwarg flag not found or was invalid", "name1 is n", "[]"}));
  EXPECT_EQ(run("ECHO [$jsontest(name1)]"),
            (std::vector<std::string>{"jsontest: invalid input (must be json object)", "[]"}));
}

}  // namespace
