#pragma once
// Settings files that the xscreensaver daemon reads in its own way, with what it does with each when it
// blanks the screen (seen from the real daemon 6.06). The settings reader's table test checks the
// reader against these; the process test checks them, and the files the wizard makes of them, against
// the daemon itself.
#include "XScreenSaverSettings.h"

#include <QByteArray>
#include <vector>

namespace zanto::test {

struct DaemonCase {
    const char *name; // also the case's file name
    QByteArray settings;
    DaemonActivation activation;
};

inline DaemonActivation Runs(const char *command) {
    return {DaemonActivation::Kind::Runs, command};
}

inline const std::vector<DaemonCase> &DaemonCases() {
    using Kind = DaemonActivation::Kind;
    static const std::vector<DaemonCase> cases = {
        {"settings-tool-layout",
         // As xscreensaver-settings writes it: tabs, disabled entries, visuals, a label, an entry wrapped
         // over two lines, a line of blanks, and a blank line that ends the list.
         "# XScreenSaver Preferences File\ntimeout:\t0:10:00\nmode:\t\tone\nselected:\t3\n\n"
         "programs:\t\t\t\t\t\t\t\t      \\\n"
         "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
         "  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
         "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
         "- GL: \"Long one\"\txanalogtv --root --cols 80\t\t      \\\n"
         "\t\t\t\t  --rows 25\t\t\t\t    \\n\\\n"
         "    \\n\\\n"
         "\t\t\t\tdeco --root\t\t\t\t    \\n\\\n\n\npointerHysteresis:  10\n",
         Runs("xanalogtv --root --cols 80 --rows 25")},
        {"comment-with-two-backslashes",
         // Joined to the blank line, the comment still ends with a backslash and swallows the list: the
         // daemon takes the list of its defaults.
         "mode: one\nselected: 1\n# C:\\\\\n\nprograms: \\\n  maze --root \\n\\\n  deco --root \\n\\\n\n",
         {Kind::Other, {}}},
        {"later-mode-in-capitals",
         "mode: one\nselected: 1\nprograms: \\\n  maze --root \\n\\\n  deco --root \\n\\\n\nMODE: blank\n",
         {Kind::Blanks, {}}},
        {"later-selected-in-capitals",
         "mode: one\nselected: 0\nprograms: \\\n  maze --root \\n\\\n  deco --root \\n\\\n  qix --root "
         "\\n\\\n\n"
         "Selected: 2\n",
         Runs("qix --root")},
        {"blank-before-the-colon",
         "mode: one\nselected: 0\nprograms: \\\n  maze --root \\n\\\n  deco --root \\n\\\n  qix --root "
         "\\n\\\n\n"
         "mode : blank\nselected : 2\n",
         Runs("maze --root")},
        {"tab-escape-entry",
         // "\t" is a tab: a line of blanks, no entry.
         "mode: one\nselected: 1\nprograms: \\\n\\t \\n\\\n  maze --root \\n\\\n  deco --root \\n\\\n\n",
         Runs("deco --root")},
        {"no-octal-escapes",
         "mode: one\nselected: 1\nprograms: \\\n  maze\\012deco --root \\n\\\n  qix --root \\n\\\n\n",
         Runs("qix --root")},
        {"lone-carriage-return-entry",
         // Inside the list a carriage return is an entry of its own (at either end of the list it is not).
         "mode: one\nselected: 2\nprograms: \\\n\r\\n\\\n  maze --root \\n\\\n\r\\n\\\n  deco --root \\n\\\n"
         "\r\\n\\\n\n",
         Runs("deco --root")},
        {"wrapped-last-entry",
         "mode: one\nselected: 1\nprograms: \\\n  maze --root \\n\\\n"
         "- GL: \"Long one\"\txanalogtv --root --cols 80\t\t      \\\n\t\t\t\t  --rows 25\n",
         Runs("xanalogtv --root --cols 80 --rows 25")},
        {"windows-line-ends",
         // A backslash before a carriage return continues nothing: the list is one line.
         "# XScreenSaver Preferences File\r\nmode: one\r\nselected: 1\r\nprograms: maze --root\\n  deco "
         "--root\r\n",
         Runs("deco --root")},
        {"doubled-backslash-in-an-entry",
         // The joined line keeps one backslash, which escapes the next line's first character.
         "mode: one\nselected: 1\nprograms: \\\n  maze --root \\\\\nn  deco --root \\n\\\n  qix --root "
         "\\n\\\n\n",
         Runs("deco --root")},
        {"blanks-after-a-quote",
         // Blanks between words become one space up to the first quote, of either kind, and stay after it.
         "mode: one\nselected: 0\nprograms: maze  --root\t'a'  \"b  c\"  d  \n",
         Runs("maze --root 'a'  \"b  c\"  d")},
        {"plain-path-with-a-colon",
         // Without a label, the first word up to a colon is a visual.
         "mode: one\nselected: 0\nprograms: /opt/zanto:wizard/ZANTO.SCR --root\n",
         Runs("wizard/ZANTO.SCR --root")},
    };
    return cases;
}

} // namespace zanto::test
