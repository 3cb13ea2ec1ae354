/*
 * Checks what the XML wrapper reads from a file and what it refuses to read. Most tests pass their
 * text through parse, which writes it to disk and loads it back, then walk from the root through
 * children and siblings. A document or node converts to false when there is none, and this is how
 * failed parses and the end of a sibling list are recognised.
 */
#include "framework/xml/xml_document.h"
#include "tests/support/testing.h"

namespace {

// Each call overwrites the same order.xml.
XMLDocument parse(const std::string& content) {
    write_file("order.xml", content);
    return XMLParseFile(spec_from_native_path("order.xml"));
}

TEST(Xml, GivesElementsAndTheirTexts) {
    const XMLDocument document = parse("<!DOCTYPE o [<!ENTITY srl 'S.r.l.'>]>"
                                       "<o><name>Società &amp; C. &srl;</name> <empty/></o>");
    const XMLNode name = XMLDocGetRootElement(document).first_child();
    EXPECT_EQ(name.name(), "name");
    EXPECT_EQ(XMLNodeListGetString(name.first_child()), "Società & C. S.r.l."_w);
    EXPECT_FALSE(name.next_sibling().is_element());
    // The space between the two elements is a text node of its own, so reaching the second element
    // takes two steps.
    const XMLNode empty = name.next_sibling().next_sibling();
    EXPECT_TRUE(empty.is_element());
    EXPECT_EQ(XMLNodeListGetString(empty.first_child()), "");
    EXPECT_FALSE(empty.next_sibling());
}

TEST(Xml, ACleanUpLeavesTheParserUsable) {
    XMLDocument first = parse("<a>uno</a>");
    XMLCleanupParser();
    // The document is freed after the parser's clean-up, so it must survive that call. Freeing
    // also empties the variable.
    XMLFreeDoc(first);
    EXPECT_FALSE(first);
    const XMLDocument second = parse("<a>due</a>");
    EXPECT_EQ(XMLNodeListGetString(XMLDocGetRootElement(second).first_child()), "due");
}

TEST(Xml, RefusesWhatIsMissingMalformedOrExplosive) {
    EXPECT_FALSE(XMLParseFile(spec_from_native_path("absent.xml")));
    EXPECT_FALSE(parse(""));
    EXPECT_FALSE(parse("<a><b></a>"));

    // Each level doubles the one before, so e30 would expand to 2^30, about a billion, copies of
    // the four letters in e0.
    std::string entities = "<!ENTITY e0 'boom'>";
    for (int level = 1; level <= 30; ++level)
        entities += TXFormat("<!ENTITY e%d '&e%d;&e%d;'>", level, level - 1, level - 1);
    EXPECT_FALSE(parse("<!DOCTYPE a [" + entities + "]><a>&e30;</a>"));
}

TEST(Xml, DisclosesNoLocalFile) {
    write_file("secret.txt", "password");
    write_file("secret.dtd", "<!ENTITY x 'password'>");
    const std::string folder = "file://" + sandbox_path().string();
    // The three forms are an external entity, an external DTD, and a parameter entity that pulls
    // the DTD in. In each case the reference to x must yield no text.
    for (const std::string& type :
         {"[<!ENTITY x SYSTEM '" + folder + "/secret.txt'>]", "SYSTEM '" + folder + "/secret.dtd'",
          "[<!ENTITY % p SYSTEM '" + folder + "/secret.dtd'> %p;]"}) {
        const XMLDocument document = parse("<!DOCTYPE a " + type + "><a>&x;</a>");
        EXPECT_EQ(XMLNodeListGetString(XMLDocGetRootElement(document).first_child()), "") << type;
    }
}

} // namespace
