// The file dialog's set-up per kind of file and the split of the path it starts from.
#include "platform/filedialogs.h"

#include <gtest/gtest.h>

namespace floppex {
namespace {

// Each row names only the flags that should be set. The rest stay false through the default member
// initializers and are compared too, so a flag wrongly switched on fails the row as well.
TEST(FileDialogSetup, TitlesFiltersExtensionsAndFlags) {
    struct Case {
        FileKind kind;
        const char* title;
        const char* firstFilter;
        std::size_t filters;
        const char* ext;
        struct Flags {
            bool save = false, mustExist = false, pathMustExist = false, overwrite = false;
        } flags;
    } cases[] = {
        {FileKind::Report, "Save File As", "*.asc", 1, "asc", {.save = true, .overwrite = true}},
        {FileKind::BoxOpen, "Open File", "*.box", 2, "box", {.mustExist = true}},
        {FileKind::Icon, "Open File", "*.ico", 1, "ico", {.mustExist = true}},
        {FileKind::BoxSave,
         "Save File As",
         "*.box",
         1,
         "box",
         {.save = true, .pathMustExist = true, .overwrite = true}},
        {FileKind::Csv,
         "Save File As",
         "*.csv",
         1,
         "csv",
         {.save = true, .pathMustExist = true, .overwrite = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        FileDialogSetup s = fileDialogSetup(c.kind);
        EXPECT_EQ(s.title, c.title);
        // Stops the test when the count is off, because filters[0] is read next and an empty list
        // has no such element.
        ASSERT_EQ(s.filters.size(), c.filters);
        EXPECT_EQ(s.filters[0].second, c.firstFilter);
        EXPECT_EQ(s.defaultExtension, c.ext);
        EXPECT_EQ(s.save, c.flags.save);
        EXPECT_EQ(s.fileMustExist, c.flags.mustExist);
        EXPECT_EQ(s.pathMustExist, c.flags.pathMustExist);
        EXPECT_EQ(s.overwritePrompt, c.flags.overwrite);
    }
    // The table compares only the first pattern of each kind. Box opening has two filters, so the
    // second is checked here as a whole, label and pattern.
    EXPECT_EQ(fileDialogSetup(FileKind::BoxOpen).filters[1],
              (std::pair<std::string, std::string>{"Orbilog Catalaog Files", "*.dta"}));
}

TEST(FileDialogSetup, StartsInTheFolderOfThePathWithItsName) {
    SplitPath p = splitDialogPath("/home/me/boxes/main.box");
    EXPECT_EQ(p.directory, "/home/me/boxes");
    EXPECT_EQ(p.fileName, "main.box");
    // The split is at the last slash, which belongs to neither part. A path that ends in one
    // therefore gives the folder without its slash and an empty file name.
    SplitPath folder = splitDialogPath("/home/me/boxes/");
    EXPECT_EQ(folder.directory, "/home/me/boxes");
    EXPECT_EQ(folder.fileName, "");
}

} // namespace
} // namespace floppex
