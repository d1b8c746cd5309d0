/*
 * Checks that TXmlDocument and its TXmlNode objects load, change and save XML without losing
 * content, formatting, encoding or the old file. Most tests load from a string or a file in a
 * scratch directory, edit through the nodes, save, and compare either the exact bytes or a second
 * document loaded from them. Names and values in the program are GBK, whereas file contents follow
 * the declared encoding, or UTF-8 without one, so expected bytes pass through Utf8 where needed.
 * Saves that must fail run in a child process, which keeps its limits and user id away from the
 * other tests.
 */
#include "classlib/Errors.h"
#include "classlib/Gbk.h"
#include "classlib/XmlDocument.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillmark::classlib;
using quillmark::test::ReadFile;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;

namespace {

// Turns a program literal into the bytes expected in a UTF-8 file, or in a file name on disk.
std::string Utf8(const std::string &gbk) { return toUtf8(gbk); }

// Sorted because the directory iterator promises no order. The save tests compare the whole list,
// so a temporary file left behind makes them fail.
std::vector<std::string> FilesIn(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process and returns its exit code (body returns it).
template <typename F>
int InChild(F body)
{
    // The child gets a copy of everything in memory, including documents already loaded, so body
    // can use them directly. Changes it makes to limits, signals or the user id end with it.
    pid_t pid = fork();
    // _exit leaves without running exit handlers or flushing output buffers copied from the
    // parent, which would otherwise print twice.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 100 plus the signal number, so signal 9 reads as 109 and
    // can't pass for one of the small codes that the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

} // namespace

TEST(XmlDocument, MalformedAndMissingFilesRaiseNamingTheFile)
{
    const std::string dir = ScratchDir("xml_malformed");
    struct Case {
        const char *name;
        std::string bytes;
    };
    // Covers broken structure, undefined names and broken encodings. Without a declaration the
    // bytes count as UTF-8, where 0xB1 can't begin a character. In the GBK case 0x81 opens a
    // double-byte character, but the quote after it is no valid second byte.
    const Case cases[] = {
        {"unclosed.xml", "<Report><Band></Report>"},
        {"two-roots.xml", "<a/><b/>"},
        {"text-only.xml", "hello"},
        {"bad-attr.xml", "<a x=1/>"},
        {"undefined-entity.xml", "<a>&nope;</a>"},
        {"not-utf8.xml", "<a t=\"\xB1\xA8\xB1\xED\"/>"},                    // GBK bytes, no declaration
        {"bad-gbk.xml", "<?xml version=\"1.0\" encoding=\"GBK\"?><a t=\"\x81\"/>"},
        {"unknown-enc.xml", "<?xml version=\"1.0\" encoding=\"no-such-code\"?><a/>"},
    };
    for (const auto &c : cases) {
        const std::string path = dir + "/" + c.name;
        WriteFile(path, c.bytes);
        TXmlDocument doc;
        try {
            doc.LoadFromFile(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const EXmlError &e) {
            // The message must hold the path, so that a user can tell which file is broken.
            // Afterwards the document must be closed and have no root, with nothing half loaded.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(doc.Active()) << c.name;
        EXPECT_EQ(doc.DocumentElement(), nullptr);
    }
    TXmlDocument doc;
    EXPECT_THROW(doc.LoadFromFile(dir + "/missing.xml"), EXmlError);
}

TEST(XmlDocument, EmptyFileLoadsWithoutRoot)
{
    const std::string dir = ScratchDir("xml_empty");
    // Blanks and line breaks alone count as empty: the document is active and simply has no root,
    // so callers must check DocumentElement for null even after a successful load. Other text
    // without a root, such as "hello" above, is an error.
    for (const char *bytes : {"", "  \r\n\t"}) {
        WriteFile(dir + "/e.xml", bytes);
        TXmlDocument doc(dir + "/e.xml");
        EXPECT_TRUE(doc.Active());
        EXPECT_EQ(doc.DocumentElement(), nullptr);
    }
}

// One way of writing the same report. The declared name goes into the file as it stands and is
// also what Encoding() must return, in the same letter case.
struct EncodingCase {
    const char *declared; // nullptr: no declaration at all
    bool gbkBytes;        // file bytes of the Chinese text are GBK (else UTF-8)
};
// Named by its fields: the default printer would read the struct's padding bytes.
void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << (c.declared ? c.declared : "(none)") << (c.gbkBytes ? " gbk" : " utf8");
}

// Holds no state of its own; it only carries the parameter to the test.
class XmlEncodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(XmlEncodings, ChineseTextRoundTripsInTheFileEncoding)
{
    const auto c = GetParam();
    const std::string title = "销售报表";   // GBK in the program
    const std::string text = "合计：金额";
    const std::string newTitle = "新标题（二）";
    // Gives the bytes the file should hold: unchanged for the GBK family, since this text is
    // encoded alike in all three, and converted for UTF-8.
    auto enc = [&](const std::string &gbk) { return c.gbkBytes ? gbk : Utf8(gbk); };
    std::string decl = c.declared ? std::string("<?xml version=\"1.0\" encoding=\"") + c.declared +
                                        "\"?>\n"
                                  : std::string();
    const std::string original = decl + "<Report Type=\"RvCustom\" Title=\"" + enc(title) +
                                 "\">\n  <Cell>" + enc(text) + "</Cell>\n</Report>\n";
    // The encoding is part of the directory name, so the instances don't write to each other's
    // files.
    const std::string dir = ScratchDir(std::string("xml_enc_") + (c.declared ? c.declared : "none"));
    const std::string path = dir + "/r.xml";
    WriteFile(path, original);

    TXmlDocument doc(path);
    // Without a declaration the encoding reads as an empty string, although the bytes are taken as
    // UTF-8.
    EXPECT_EQ(doc.Encoding(), c.declared ? c.declared : "");
    TXmlNode *root = doc.DocumentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->NodeName(), "Report");
    EXPECT_EQ(root->Attribute("Title"), title);
    EXPECT_EQ(root->FindChild("Cell")->Text(), text);

    // Saved unchanged, the file comes back byte for byte.
    EXPECT_EQ(doc.SaveToXml(), original);

    // Only the title changes, so the declaration and the cell text must reach the disk in their
    // old encoding beside the new value.
    root->SetAttribute("Title", newTitle);
    doc.SaveToFile();
    const std::string saved = ReadFile(path);
    // Searching backwards from position 0 can match only there, so this tests that the file starts
    // with its old declaration.
    EXPECT_EQ(saved.rfind(decl, 0), 0u) << saved;
    EXPECT_NE(saved.find("Title=\"" + enc(newTitle) + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find(enc(text)), std::string::npos);

    TXmlDocument again(path);
    EXPECT_EQ(again.DocumentElement()->Attribute("Title"), newTitle);
    EXPECT_EQ(again.DocumentElement()->FindChild("Cell")->Text(), text);
}

INSTANTIATE_TEST_SUITE_P(Classlib, XmlEncodings,
                         ::testing::Values(EncodingCase{"GBK", true}, EncodingCase{"gb2312", true},
                                           EncodingCase{"GB18030", true},
                                           EncodingCase{"UTF-8", false},
                                           EncodingCase{nullptr, false}),
                         [](const auto &info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "UTF-8" becomes "UTF_8" and the null case is called "none".
                             std::string n = info.param.declared ? info.param.declared : "none";
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

TEST(XmlDocument, CharacterOutsideTheFileEncodingSurvivesAsReference)
{
    // "丂" is GBK but not GB2312.
    const std::string dir = ScratchDir("xml_gb2312");
    // The loaded declaration decides the encoding of the later save. GB2312 has no code for the
    // first character set below, so it can reach the file only as a character reference, and the
    // second load must turn that back into the character.
    WriteFile(dir + "/a.xml", "<?xml version=\"1.0\" encoding=\"GB2312\"?><a/>");
    TXmlDocument doc(dir + "/a.xml");
    doc.DocumentElement()->SetAttribute("v", "丂中");
    doc.SaveToFile();
    TXmlDocument again(dir + "/a.xml");
    EXPECT_EQ(again.DocumentElement()->Attribute("v"), "丂中");
}

TEST(XmlDocument, ChildrenSkipWhitespaceButKeepCommentsAndText)
{
    TXmlDocument doc;
    doc.LoadFromXml("<r>\n  <!-- note -->\n  <a x=\"1\"/>\n  loose text\n  <b/>\n  <?pi data?>\n"
                    "  <![CDATA[ <raw> ]]>\n  <a x=\"2\"/>\n</r>");
    TXmlNode *r = doc.DocumentElement();
    // Text made of white space alone is not a child, which leaves seven nodes. Text with other
    // characters is kept whole, including the line breaks and blanks around it, as the check of
    // child 2 shows.
    ASSERT_EQ(r->ChildCount(), 7);
    const std::pair<TXmlNodeType, const char *> expected[] = {
        {TXmlNodeType::Comment, "#comment"},
        {TXmlNodeType::Element, "a"},
        {TXmlNodeType::Text, "#text"},
        {TXmlNodeType::Element, "b"},
        {TXmlNodeType::ProcessingInstruction, "pi"},
        {TXmlNodeType::CData, "#cdata-section"},
        {TXmlNodeType::Element, "a"},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(r->Child(i)->NodeType(), expected[i].first) << i;
        EXPECT_EQ(r->Child(i)->NodeName(), expected[i].second) << i;
        EXPECT_EQ(r->Child(i)->ParentNode(), r);
    }
    EXPECT_EQ(r->Child(0)->Text(), " note ");
    EXPECT_EQ(r->Child(2)->Text(), "\n  loose text\n  ");
    EXPECT_EQ(r->Child(5)->Text(), " <raw> ");
    EXPECT_EQ(r->FindChild("a")->Attribute("x"), "1");   // the first of that name
    EXPECT_EQ(r->FindChild("A"), nullptr);                // names compare exactly
    EXPECT_EQ(r->FindChild("#comment"), nullptr);         // elements only
    EXPECT_EQ(r->ChildNodes().size(), 7u);
    // Valid indexes run from 0 to ChildCount() - 1; both sides outside that range raise instead of
    // returning null.
    EXPECT_THROW(r->Child(7), EListError);
    EXPECT_THROW(r->Child(-1), EListError);
    EXPECT_EQ(r->ParentNode(), nullptr);
    // The same node gives the same object every time.
    EXPECT_EQ(r->Child(1), r->FindChild("a"));
}

TEST(XmlDocument, Attributes)
{
    TXmlDocument doc;
    doc.LoadFromXml("<a First=\"1\" empty=\"\" amp=\"x &amp; &lt;y&gt; &#x4E2D;\" p:q=\"n\" "
                    "xmlns:p=\"urn:p\"/>");
    TXmlNode *a = doc.DocumentElement();
    EXPECT_TRUE(a->HasAttribute("First"));
    EXPECT_FALSE(a->HasAttribute("first"));
    EXPECT_TRUE(a->HasAttribute("empty"));
    EXPECT_EQ(a->Attribute("empty"), "");
    EXPECT_EQ(a->Attribute("missing"), "");
    // Attribute gives "" both for a missing attribute and for an empty one. FindAttribute is the
    // way to tell them apart.
    EXPECT_FALSE(a->FindAttribute("missing").has_value());
    EXPECT_EQ(a->FindAttribute("empty"), std::optional<std::string>(""));
    EXPECT_EQ(a->Attribute("amp"), "x & <y> 中");
    EXPECT_EQ(a->Attribute("p:q"), "n");
    auto list = a->Attributes();
    // The namespace declaration xmlns:p is not listed, so four of the five written attributes
    // remain, in file order and with their prefixes.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (std::pair<std::string, std::string>{"First", "1"}));
    EXPECT_EQ(list[3].first, "p:q");

    // An XML reader turns a plain tab or line break in an attribute into a blank. Both must
    // therefore be saved as character references for the value to survive the reload below.
    a->SetAttribute("First", "a\"b<c>&d\te\nf");
    a->SetAttribute("p:q", "m");
    a->SetAttribute("新", "值");
    EXPECT_EQ(a->Attribute("First"), "a\"b<c>&d\te\nf");
    TXmlDocument again;
    again.LoadFromXml(doc.SaveToXml());
    EXPECT_EQ(again.DocumentElement()->Attribute("First"), "a\"b<c>&d\te\nf");
    EXPECT_EQ(again.DocumentElement()->Attribute("p:q"), "m");
    EXPECT_EQ(again.DocumentElement()->Attribute("新"), "值");
    EXPECT_EQ(again.DocumentElement()->Attributes().size(), 5u);

    // A blank in a name, an empty name and a control character that XML 1.0 forbids each raise
    // before the element changes, so the count stays at five.
    EXPECT_THROW(a->SetAttribute("bad name", "x"), EXmlError);
    EXPECT_THROW(a->SetAttribute("", "x"), EXmlError);
    EXPECT_THROW(a->SetAttribute("ok", "bell\x07"), EXmlError);
    EXPECT_EQ(a->Attributes().size(), 5u);
}

TEST(XmlDocument, TextReadAndWrite)
{
    TXmlDocument doc;
    doc.LoadFromXml("<r><v>  12 </v><m>a<i>b</i><!--c-->d</m><e/></r>");
    TXmlNode *r = doc.DocumentElement();
    EXPECT_EQ(r->FindChild("v")->Text(), "  12 ");
    // Text joins the text of all descendants in order and leaves out comments: "a", "b" from the
    // inner element, then "d".
    EXPECT_EQ(r->FindChild("m")->Text(), "abd");
    EXPECT_EQ(r->FindChild("e")->Text(), "");

    TXmlNode *m = r->FindChild("m");
    TXmlNode *inner = m->FindChild("i");
    // Replaces all four children of m with one text node. The element i was fetched before this,
    // to check below what happens to an object whose node leaves the tree.
    m->SetText("新 <text> & more");
    EXPECT_EQ(m->Text(), "新 <text> & more");
    EXPECT_EQ(m->ChildCount(), 1);
    // A replaced child is out of the tree but its object is still safe to use.
    EXPECT_EQ(inner->NodeName(), "i");
    EXPECT_EQ(inner->Text(), "b");
    EXPECT_EQ(inner->ParentNode(), nullptr);

    r->FindChild("e")->SetText("x");
    // Empty text leaves no child at all, not an empty text node, so the element is saved as <v/>.
    r->FindChild("v")->SetText("");
    EXPECT_EQ(r->FindChild("v")->ChildCount(), 0);
    // Without a declaration the output is UTF-8, hence the conversion. The save also ends the file
    // with a line break, which the loaded string didn't have.
    EXPECT_EQ(doc.SaveToXml(), Utf8("<r><v/><m>新 &lt;text&gt; &amp; more</m><e>x</e></r>\n"));
    TXmlDocument again;
    again.LoadFromXml(doc.SaveToXml());
    EXPECT_EQ(again.DocumentElement()->FindChild("m")->Text(), "新 <text> & more");
    EXPECT_EQ(again.DocumentElement()->FindChild("e")->Text(), "x");
    // The control character is refused, and m keeps the single text node it had, so index 1 is out
    // of range.
    EXPECT_THROW(m->SetText("nul\x01"), EXmlError);
    EXPECT_THROW(m->Child(1), EListError); // m holds its text only
}

TEST(XmlDocument, NewNodesAreIndentedTwoBlanksPerLevel)
{
    TXmlDocument doc;
    doc.LoadFromXml("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PrinterSet/>\n");
    TXmlNode *root = doc.DocumentElement();
    // AddChild returns the new node, so a branch is built by calling it on the result. Indentation
    // follows the depth: DriverName lies three levels below the root and gets six blanks. Elements
    // that hold only text stay on one line.
    TXmlNode *report = root->AddChild("Report");
    report->AddChild("Name")->SetText("sales.xml");
    TXmlNode *printer = report->AddChild("Printer");
    printer->AddChild("DriverName")->SetText("Office");
    printer->AddChild("Scale")->SetText("100");
    EXPECT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(printer->ChildCount(), 2);
    EXPECT_EQ(doc.SaveToXml(), "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                               "<PrinterSet>\n"
                               "  <Report>\n"
                               "    <Name>sales.xml</Name>\n"
                               "    <Printer>\n"
                               "      <DriverName>Office</DriverName>\n"
                               "      <Scale>100</Scale>\n"
                               "    </Printer>\n"
                               "  </Report>\n"
                               "</PrinterSet>\n");
}

TEST(XmlDocument, AddingToAFormattedFileKeepsItsFormatting)
{
    const std::string original = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "<!-- settings -->\r\n"
                                 "<PrinterSet>\r\n"
                                 "\t<Report><Name>a.xml</Name></Report>\r\n"
                                 "  <Report>\r\n"
                                 "    <Name>b.xml</Name>\r\n"
                                 "  </Report>\r\n"
                                 "</PrinterSet>\r\n";
    TXmlDocument doc;
    doc.LoadFromXml(original);
    // The loaded file mixes a tab, blanks and CRLF line ends. Saved without changes, it must come
    // back exactly, so white space is kept even though it isn't listed as children.
    EXPECT_EQ(doc.SaveToXml(), original);
    TXmlNode *root = doc.DocumentElement();
    // Child(1) is the second Report, as the white space between elements doesn't count. Its new
    // child takes the indentation of Name beside it and the file's CRLF line ends, and the
    // one-line Report above stays as it was.
    root->Child(1)->AddChild("Printer");
    root->AddChild("Report")->AddChild("Name")->SetText("c.xml");
    EXPECT_EQ(doc.SaveToXml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<!-- settings -->\r\n"
                               "<PrinterSet>\r\n"
                               "\t<Report><Name>a.xml</Name></Report>\r\n"
                               "  <Report>\r\n"
                               "    <Name>b.xml</Name>\r\n"
                               "    <Printer/>\r\n"
                               "  </Report>\r\n"
                               "  <Report>\r\n"
                               "    <Name>c.xml</Name>\r\n"
                               "  </Report>\r\n"
                               "</PrinterSet>\r\n");

    TXmlDocument flat;
    flat.LoadFromXml("<r/>");
    // With indentation off, new nodes follow each other without a break; the line end after the
    // root is still written.
    flat.SetAutoIndent(false);
    flat.DocumentElement()->AddChild("a")->AddChild("b");
    EXPECT_EQ(flat.SaveToXml(), "<r><a><b/></a></r>\n");
    // XML names can't begin with a digit.
    EXPECT_THROW(flat.DocumentElement()->AddChild("1bad"), EXmlError);
}

TEST(XmlDocument, ByteOrderMarkAndMissingDeclarationAreKept)
{
    TXmlDocument bom;
    // The three bytes in front are the UTF-8 byte order mark. They must be written back ahead of
    // the declaration, and the declaration must not gain an encoding it didn't have.
    bom.LoadFromXml("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a/>\n");
    bom.DocumentElement()->SetAttribute("t", "中");
    EXPECT_EQ(bom.SaveToXml(), "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<a t=\"" + Utf8("中") + "\"/>\n");
    TXmlDocument bare;
    // No declaration is added where there was none; the only difference is the line break at the
    // end.
    bare.LoadFromXml("<a>\n  <b/>\n</a>");
    EXPECT_EQ(bare.SaveToXml(), "<a>\n  <b/>\n</a>\n");
}

TEST(XmlDocument, SaveReplacesTheFileAndKeepsItsPermissions)
{
    const std::string dir = ScratchDir("xml_save");
    const std::string path = dir + "/settings.xml";
    WriteFile(path, "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PrinterSet/>\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Taken before the save, so that the mode and the inode number can be compared afterwards.
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    TXmlDocument doc(path);
    doc.DocumentElement()->AddChild("Report")->SetText("报表");
    doc.SaveToFile();

    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The mask drops the file type and leaves the permission bits. As the save puts a new file in
    // place, these bits have to be carried over from the old one.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino);   // a new file took the old one's place
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"settings.xml"});
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PrinterSet>\n"
                              "  <Report>报表</Report>\n</PrinterSet>\n");

    // Through a symbolic link the target is replaced and the link stays.
    const std::string link = dir + "/link.xml";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    // Loading and saving both use the link's name. A save that replaced that name itself would
    // turn the link into a plain file and leave the target without the new attribute.
    TXmlDocument viaLink(link);
    viaLink.DocumentElement()->SetAttribute("k", "1");
    viaLink.SaveToFile();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TXmlDocument(path).DocumentElement()->Attribute("k"), "1");
}

TEST(XmlDocument, FailedSaveLeavesTheOldFileWhole)
{
    const std::string dir = ScratchDir("xml_save_fail");
    const std::string path = dir + "/settings.xml";
    std::string original = "<?xml version=\"1.0\"?>\n<PrinterSet>\n";
    // Each entry takes about 40 bytes, so the old file is about 8 KB, and the text added below
    // brings another 100000. The new content therefore runs far past the 4096 bytes allowed in the
    // child.
    for (int i = 0; i < 200; ++i)
        original += "  <Report><Name>r" + std::to_string(i) + ".xml</Name></Report>\n";
    original += "</PrinterSet>\n";
    WriteFile(path, original);

    TXmlDocument doc(path);
    // Changes only the document in memory. Both children inherit it, and the file must still equal
    // the original after each failed save.
    doc.DocumentElement()->AddChild("Report")->SetText(std::string(100000, 'x'));

    // The disk fills up in the middle of the write.
    int code = InChild([&] {
        // By default this signal ends the process when a file grows past its limit. Ignored, it
        // lets the write return an error, which the save must report as EXmlError.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            doc.SaveToFile();
        } catch (const EXmlError &) {
            return 0;
        }
        // Reached only if the save succeeded; 0 stands for the expected exception.
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"settings.xml"});

    // The directory cannot take a new file.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    code = InChild([&] {
        // Root may write to a directory whatever its permission bits say, so the child takes
        // another user id first. The codes tell the outcomes apart: 2 if that change fails, 3 if
        // the message lacks the path, 1 if the save went through.
        if (geteuid() == 0 && setuid(65534) != 0)
            return 2;
        try {
            doc.SaveToFile();
        } catch (const EXmlError &e) {
            return std::string(e.what()).find(path) != std::string::npos ? 0 : 3;
        }
        return 1;
    });
    // Restored before the checks, so a failing one can't leave behind a directory that takes no
    // files.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"settings.xml"});
}

TEST(XmlDocument, EntityBombsAreRefused)
{
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY l0 \"lol\">\n";
    // Each entity names the one before it ten times, so l9 stands for 10^9 copies of "lol", about
    // 3 GB of text from a document of a few hundred bytes.
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" +
                  [&] {
                      std::string s;
                      for (int k = 0; k < 10; ++k)
                          s += "&l" + std::to_string(i - 1) + ";";
                      return s;
                  }() +
                  "\">\n";
    laughs += "]>\n";
    const std::string inText = laughs + "<r>&l9;</r>";
    // The same entity in an attribute, since attribute values are expanded separately from element
    // text.
    const std::string inAttr = laughs + "<r a=\"&l9;\"/>";

    // No nesting here: 200 references to 100000 characters make 20 million characters from about
    // 101 KB of input. A limit on nesting depth alone would let this through.
    std::string quadratic = "<!DOCTYPE r [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><r>";
    for (int i = 0; i < 200; ++i)
        quadratic += "&big;";
    quadratic += "</r>";

    for (const std::string *bytes : std::vector<const std::string *>{&inText, &inAttr, &quadratic}) {
        TXmlDocument doc;
        EXPECT_THROW(doc.LoadFromXml(*bytes), EXmlError);
        EXPECT_FALSE(doc.Active());
    }

    // A small internal entity is fine and reads expanded.
    TXmlDocument ok;
    ok.LoadFromXml("<!DOCTYPE r [<!ENTITY co \"Quill &amp; Co\">]><r n=\"&co;\">&co;!</r>");
    EXPECT_EQ(ok.DocumentElement()->Text(), "Quill & Co!");
    EXPECT_EQ(ok.DocumentElement()->Attribute("n"), "Quill & Co");
    // The reference stays a node of its own. Its text reads expanded, but it shows no children and
    // takes no new text, and the save writes &co; back instead of its content.
    TXmlNode *ref = ok.DocumentElement()->Child(0);
    EXPECT_EQ(ref->NodeType(), TXmlNodeType::EntityReference);
    EXPECT_EQ(ref->NodeName(), "co");
    EXPECT_EQ(ref->Text(), "Quill & Co");
    EXPECT_EQ(ref->ChildCount(), 0);
    EXPECT_THROW(ref->SetText("x"), EXmlError);
    EXPECT_NE(ok.SaveToXml().find("<r n=\"&co;\">&co;!</r>"), std::string::npos) << ok.SaveToXml();
}

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNotLoaded)
{
    const std::string dir = ScratchDir("xml_xxe");
    WriteFile(dir + "/secret.txt", "SECRET");
    // If this DTD were read, it would give r an extra attribute and define a further entity, so
    // loading it would be visible even in a document with no references.
    WriteFile(dir + "/defaults.dtd", "<!ATTLIST r injected CDATA \"SECRET\">\n"
                                     "<!ENTITY ext \"SECRET\">");
    const std::string secretUrl = "file://" + dir + "/secret.txt";
    const std::string dtdUrl = "file://" + dir + "/defaults.dtd";
    // The ways a document can point outside itself: an entity used in the root's text or in a
    // nested element, an external DTD, a parameter entity that pulls one in, and an entity at a
    // network address.
    const std::string docs[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretUrl + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretUrl + "\">]><r a=\"b\"><c>&x;</c></r>",
        "<!DOCTYPE r SYSTEM \"" + dtdUrl + "\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdUrl + "\"> %p;]><r/>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>&x;</r>",
    };
    for (const auto &bytes : docs) {
        WriteFile(dir + "/doc.xml", bytes);
        TXmlDocument doc;
        try {
            doc.LoadFromFile(dir + "/doc.xml");
        } catch (const EXmlError &) {
            continue; // refusing the document is as good
        }
        // Reached only when the load succeeded. Then neither the text, nor the attributes, nor the
        // saved form may hold anything from the other files.
        TXmlNode *r = doc.DocumentElement();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Text().find("SECRET"), std::string::npos) << bytes;
        EXPECT_FALSE(r->HasAttribute("injected")) << bytes;
        EXPECT_EQ(doc.SaveToXml().find("SECRET"), std::string::npos) << bytes;
    }
}

TEST(XmlDocument, CloseInvalidatesAndReloadWorks)
{
    const std::string dir = ScratchDir("xml_reload");
    WriteFile(dir + "/a.xml", "<a><b/></a>");
    WriteFile(dir + "/b.xml", "<z/>");
    TXmlDocument doc(dir + "/a.xml");
    EXPECT_EQ(doc.FileName(), dir + "/a.xml");
    EXPECT_EQ(doc.DocumentElement()->ChildCount(), 1);
    // A second load replaces the tree, so the root must be fetched again; the test holds no node
    // pointer across this call.
    doc.LoadFromFile(dir + "/b.xml");
    EXPECT_EQ(doc.DocumentElement()->NodeName(), "z");
    doc.Close();
    EXPECT_FALSE(doc.Active());
    EXPECT_EQ(doc.DocumentElement(), nullptr);
    // Saving a closed document raises rather than giving an empty string that could overwrite a
    // file.
    EXPECT_THROW(doc.SaveToXml(), EXmlError);
}

TEST(XmlDocument, ManyEntriesAreWalkedByIndexAndName)
{
    std::string xml = "<PrinterSet>\n";
    for (int i = 0; i < 2000; ++i)
        xml += "  <Report>\n    <Name>r" + std::to_string(i) + ".xml</Name>\n  </Report>\n";
    xml += "</PrinterSet>\n";
    TXmlDocument doc;
    doc.LoadFromXml(xml);
    TXmlNode *root = doc.DocumentElement();
    // The line breaks and blanks between the reports are not counted, so index i is the report
    // named r followed by i.
    ASSERT_EQ(root->ChildCount(), 2000);
    int found = -1;
    // ChildCount and Child are called afresh in each round. If every lookup walked from the first
    // child, this loop would take about two million steps (2000 * 2000 / 2).
    for (int i = 0; i < root->ChildCount(); ++i)
        if (root->Child(i)->FindChild("Name")->Text() == "r1999.xml")
            found = i;
    EXPECT_EQ(found, 1999);
}

TEST(XmlDocument, ChineseFileNamesReachTheFileSystemAsUtf8)
{
    const std::string dir = ScratchDir("xml_names");
    const std::string gbkPath = dir + "/打印设置.xml";   // GBK, as the host passes it
    // Written under the UTF-8 name, while the document below is given the GBK name. The load can
    // find the file only if the class converts the name.
    WriteFile(Utf8(gbkPath), "<PrinterSet/>");
    TXmlDocument doc(gbkPath);
    doc.DocumentElement()->SetAttribute("a", "1");
    doc.SaveToFile();
    EXPECT_EQ(ReadFile(Utf8(gbkPath)), "<PrinterSet a=\"1\"/>\n");
    // A save that used the GBK bytes as the name would leave a second entry here.
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{Utf8("打印设置.xml")});
}

TEST(XmlDocument, SaveOfAFileWithTheLongestNamesWorks)
{
    // Names up to the file system's limit of 255 bytes; the temporary file beside them must
    // not pass it either.
    const std::string dir = ScratchDir("xml_save_long");
    for (size_t length : {200, 240, 250, 255}) {
        // The extension takes four bytes, so the full name has exactly the given length. At 255
        // there is no room for a suffix, so the temporary file can't be named by adding to this
        // name.
        const std::string name = std::string(length - 4, 'n') + ".xml";
        const std::string path = dir + "/" + name;
        WriteFile(path, "<Report Type=\"RvCustom\"/>\n");
        ASSERT_EQ(chmod(path.c_str(), 0604), 0);
        TXmlDocument doc(path);
        doc.DocumentElement()->SetAttribute("Title", "长名");
        ASSERT_NO_THROW(doc.SaveToFile()) << length;
        EXPECT_EQ(TXmlDocument(path).DocumentElement()->Attribute("Title"), "长名");
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The unusual mode shows that permissions are carried over for long names as well.
        EXPECT_EQ(st.st_mode & 07777, 0604u) << length;
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{name}) << length;
        // Clears the directory, since the next round expects to find only its own file.
        std::filesystem::remove(path);
    }
}

TEST(XmlDocument, ElementChildrenLeaveOutEveryOtherNode)
{
    // A DOCTYPE naming a DTD that is never loaded lets undefined entities pass: their
    // references stay in the tree (the one in the attribute lands among the element's
    // children) and read as empty text.
    TXmlDocument doc;
    // The line inside Band mixes a comment, an undefined reference, loose text, a processing
    // instruction and CDATA between two DataField elements. Only those two may show up in the
    // element lists.
    doc.LoadFromXml("<?xml version=\"1.0\"?>\n<!DOCTYPE Report SYSTEM \"report.dtd\">\n"
                    "<Report><Band>\n"
                    "  <DataField Title=\"A&undef;z\"/>\n"
                    "  <!-- note --> &undef; loose <?pi x?><![CDATA[raw]]>\n"
                    "  <DataField Title=\"B\"/>\n"
                    "</Band></Report>");
    TXmlNode *band = doc.DocumentElement()->FindChild("Band");
    ASSERT_NE(band, nullptr);
    // Only a lower bound, because the exact number depends on where the attribute's reference is
    // placed.
    EXPECT_GT(band->ChildCount(), 2);   // the child list still shows every node
    bool sawReference = false;
    for (TXmlNode *child : band->ChildNodes())
        sawReference = sawReference || child->NodeType() == TXmlNodeType::EntityReference;
    // Confirms that the tree really holds a reference, so the element counts below do show that it
    // is left out.
    EXPECT_TRUE(sawReference);
    ASSERT_EQ(band->ElementCount(), 2);
    const std::vector<TXmlNode *> elements = band->ChildElements();
    ASSERT_EQ(elements.size(), 2u);
    // Element(i) and ChildElements() must give the same objects in the same order, and Element has
    // the same index limits as Child, counted over elements alone.
    EXPECT_EQ(band->Element(0), elements[0]);
    EXPECT_EQ(band->Element(1), elements[1]);
    // The undefined reference adds nothing, so "A&undef;z" reads as "Az".
    EXPECT_EQ(elements[0]->Attribute("Title"), "Az");
    EXPECT_EQ(elements[1]->Attribute("Title"), "B");
    EXPECT_EQ(band->FindChild("DataField"), elements[0]);
    EXPECT_THROW(band->Element(2), EListError);
    EXPECT_THROW(band->Element(-1), EListError);
    EXPECT_EQ(doc.DocumentElement()->ElementCount(), 1);
    EXPECT_EQ(elements[0]->ElementCount(), 0);

    // The lists follow changes of the tree.
    band->AddChild("DataField");
    // The count rises from two to three at once, and SetText("") then removes every child, so a
    // list stored from earlier calls must not be returned.
    EXPECT_EQ(band->ElementCount(), 3);
    band->SetText("");
    EXPECT_EQ(band->ElementCount(), 0);
    EXPECT_TRUE(band->ChildElements().empty());
}
