/*
 * Tests the text table that fills a fixed set of g_Texts slots from an XML file or a byte buffer,
 * with keys mapped to slots through TextKeyName and FindTextSlot. The tests cover the shipped
 * asset, the name-to-slot mapping, the lookup rules for config elements, entities and flawed
 * input, and UTF-16 input. The fixture clears the table after each test, because g_Texts is global
 * and would otherwise carry texts into the next test.
 */
#include "config/text_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/markup.h"
#include "platform/u16.h"

namespace {

std::u16string ShippedTextXml() { return u16::FromUtf8(std::string(VELKOR_SOURCE_ROOT) + "assets/text.xml"); }

// Passes the string's bytes, embedded NULs included, to the in-memory loader.
bool Load(const std::string& xml) { return LoadTextTableFromBytes(xml.data(), xml.size()); }

// Counts the keys whose slot holds a non-empty text; used to see whether a load kept or wiped
// earlier values.
size_t FilledSlots() {
  size_t n = 0;
  for (size_t i = 0; i < kTextKeyCount; ++i) n += !FindTextSlot(TextKeyName(i))->empty();
  return n;
}

class TextTableTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearTextTable(); }
};

TEST_F(TextTableTest, ShippedFileFillsEverySlot) {
  // Pinning the count ties the key list to the asset: a new key also needs its text in the shipped
  // file before this test passes.
  ASSERT_EQ(172u, kTextKeyCount);
  ASSERT_TRUE(LoadTextTable(ShippedTextXml()));
  for (size_t i = 0; i < kTextKeyCount; ++i)
    EXPECT_FALSE(FindTextSlot(TextKeyName(i))->empty()) << TextKeyName(i);
  EXPECT_EQ(u"Keyboard Driver", g_Texts.tc_title);
  EXPECT_EQ(std::u16string::npos, g_Texts.tc_protitle.find(u'%'));  // used as "%s 1"
  EXPECT_EQ(std::u16string::npos, g_Texts.tc_proname.find(u'%'));   // used as "%s%d"

  // The same file must also parse without error through the general markup parser, not just
  // through the table loader.
  markup::MarkupDoc doc;
  ASSERT_TRUE(doc.LoadFile(ShippedTextXml()));
  EXPECT_TRUE(doc.ParseDocument()) << u16::ToUtf8(doc.Error());
}

TEST_F(TextTableTest, NamesAndSlots) {
  EXPECT_STREQ("tc_title", TextKeyName(0));
  EXPECT_STREQ("tc_profile_programs", TextKeyName(171));
  EXPECT_EQ(nullptr, TextKeyName(172));
  // Slots are found by exact, case-sensitive name, and a name outside the key list yields nullptr.
  EXPECT_EQ(&g_Texts.tc_PL, FindTextSlot("tc_PL"));
  EXPECT_EQ(&g_Texts.tc_msg15, FindTextSlot("tc_msg15"));
  EXPECT_EQ(nullptr, FindTextSlot("tc_pl"));
  EXPECT_EQ(nullptr, FindTextSlot("tc_msg37"));
  // every key has a slot of its own
  for (size_t i = 0; i < kTextKeyCount; ++i)
    for (size_t j = i + 1; j < kTextKeyCount; ++j)
      ASSERT_NE(FindTextSlot(TextKeyName(i)), FindTextSlot(TextKeyName(j)));
}

TEST_F(TextTableTest, LookupRules) {
  struct Case {
    const char* what;
    std::string xml;
    std::vector<std::pair<const char*, std::u16string>> expect;
  };
  // Only a top-level config element is read. A key it lacks is looked up in its first nested
  // config, and so on down, while later sibling configs are ignored. Element text has entities
  // decoded, unknown entities kept as written, CDATA kept raw, and child elements and comments
  // dropped.
  const std::vector<Case> cases = {
      {"first of two duplicates counts",
       "<config><tc_ok>First</tc_ok><tc_ok>Second</tc_ok></config>",
       {{"tc_ok", u"First"}}},
      {"nested config searched when the outer one lacks the key",
       "<config><tc_ok>Outer</tc_ok><config><tc_ok>Inner</tc_ok><tc_exit>Bye</tc_exit>"
       "<config><tc_apply>Deep</tc_apply></config></config></config>",
       {{"tc_ok", u"Outer"}, {"tc_exit", u"Bye"}, {"tc_apply", u"Deep"}}},
      {"only the first nested config is searched",
       "<config><config><tc_ok>A</tc_ok></config><config><tc_exit>B</tc_exit></config></config>",
       {{"tc_ok", u"A"}, {"tc_exit", u""}}},
      {"names are case-sensitive",
       "<config><tc_pl>Play</tc_pl><TC_OK>OK</TC_OK></config>",
       {{"tc_PL", u""}, {"tc_ok", u""}}},
      {"a key is not matched by a longer name",
       "<config><tc_msg10>Ten</tc_msg10><tc_page1x>x</tc_page1x></config>",
       {{"tc_msg1", u""}, {"tc_msg10", u"Ten"}, {"tc_page1", u""}}},
      {"attributes and entities",
       "<config><tc_ok id=\"1\">Save &amp; exit &#8364; &nbsp;&bogus;</tc_ok></config>",
       {{"tc_ok", u"Save & exit \u20ac \u00a0&bogus;"}}},
      {"CDATA is raw; comments and child elements add nothing",
       "<config><tc_ok>a<![CDATA[&amp;<b>]]><!-- c -->z<i>x</i></tc_ok></config>",
       {{"tc_ok", u"a&amp;<b>z"}}},
      {"whitespace is kept",
       "<config><tc_proname>Profile </tc_proname></config>",
       {{"tc_proname", u"Profile "}}},
      {"empty element", "<config><tc_ok/><tc_exit></tc_exit></config>", {{"tc_ok", u""}, {"tc_exit", u""}}},
      {"no config element", "<texts><tc_ok>OK</tc_ok></texts>", {{"tc_ok", u""}}},
      {"config below another top-level element",
       "<root><config><tc_ok>OK</tc_ok></config></root>",
       {{"tc_ok", u""}}},
      {"flawed document keeps what could be placed",
       "<config><tc_ok>OK</tc_ok><tc_exit>Exit<tc_apply>Apply</tc_apply></config>",
       {{"tc_ok", u"OK"}, {"tc_exit", u""}, {"tc_apply", u"Apply"}}},
      // config itself is never ended: its children move out beside it, so nothing is found
      {"truncated document", "<config><tc_ok>OK</tc_ok><tc_exit>Ex", {{"tc_ok", u""}, {"tc_exit", u""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearTextTable();
    EXPECT_TRUE(Load(c.xml));
    for (const auto& e : c.expect) EXPECT_EQ(e.second, *FindTextSlot(e.first)) << e.first;
  }
}

TEST_F(TextTableTest, BadFilesLeaveEveryTextEmpty) {
  // Non-text bytes with embedded NULs, for a load that must fail.
  const std::string binary("\x00\xFF\x13\x80\x00<\x01\xFE", 8);
  const std::vector<std::string> files = {"", binary, "<config", "plain text", "<?xml?>"};
  for (const std::string& f : files) {
    // Each bad input is loaded over a table holding one text, to show that a failed load empties
    // the table rather than keeping old values.
    ASSERT_TRUE(Load("<config><tc_ok>OK</tc_ok></config>"));
    ASSERT_EQ(1u, FilledSlots());
    Load(f);
    EXPECT_EQ(0u, FilledSlots());
  }
  ASSERT_TRUE(Load("<config><tc_ok>OK</tc_ok></config>"));
  // A missing file also empties the table and reports failure.
  EXPECT_FALSE(LoadTextTable(u"/nonexistent/folder/text.xml"));
  EXPECT_EQ(0u, FilledSlots());
}

TEST_F(TextTableTest, Utf16File) {
  std::u16string xml = u"<config><tc_title>Tastatur \u00fc\u4e2d</tc_title></config>";
  // A little-endian UTF-16 byte-order mark, then each unit low byte first; the loader must detect
  // this and decode the non-ASCII characters.
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t c : xml) {
    bytes.push_back(c & 0xFF);
    bytes.push_back(c >> 8);
  }
  ASSERT_TRUE(LoadTextTableFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(u"Tastatur \u00fc\u4e2d", g_Texts.tc_title);
}

}  // namespace
