// The chat view's hot paths: the emoticon substitution on every message (one
// pass against the replace-all sequence it replaces) and public messages going
// into the document model.
#include "room/chatcontroller.h"
#include "room/emoticons.h"

#include "../tests/chatview/emoticon_reference.h"

#include <benchmark/benchmark.h>

using namespace tarnelo::chat;

namespace {

// One set of paths serves every benchmark here: both emoticon substitutions and the controller
// take it, so the compared figures share the same folder.
const ChatPaths kPaths = ChatPaths::fromFolder(QStringLiteral("/usr/share/tarnelo"));

// 200 characters with codes of every group and of the text codes.
QString sampleMessage()
{
    QString text = QStringLiteral("<B>مرحبا بالجميع :) كيف الحال :)) hello everyone :P nice :12. and :40. then :90. "
                                  "also :120. or :200. ♥ see you ;) tomorrow :O at the usual place, bye :XX :300. ");
    // The literal is shorter than 200 characters, so x is appended until it reaches 200, which
    // guarantees left(196) below has 196 characters to take.
    while (text.size() < 200)
        text += QStringLiteral("x");
    // Whatever the padded length, 196 characters plus the four of "</B>" give exactly 200, and the
    // opening bold tag stays closed.
    return text.left(196) + QStringLiteral("</B>");
}

// Times the one-pass substitution; the next benchmark runs the reference on the same text and
// settings, so the two rates compare directly.
void BM_ChkSml_OnePass(benchmark::State &state)
{
    const QString text = sampleMessage();
    // Settings and text are built before the loop, so only ChkSml itself is timed.
    const EmoticonSettings all = EmoticonSettings::allOn();
    for (auto _ : state)
        benchmark::DoNotOptimize(ChkSml(text, all, kPaths));
    // One item per iteration makes the reported rate read as messages per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("200 chars, all groups");
}
BENCHMARK(BM_ChkSml_OnePass);

void BM_ChkSml_ReplaceAllReference(benchmark::State &state)
{
    const QString text = sampleMessage();
    const EmoticonSettings all = EmoticonSettings::allOn();
    for (auto _ : state)
        benchmark::DoNotOptimize(reference::ChkSml(text, all, kPaths));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("200 chars, all groups");
}
BENCHMARK(BM_ChkSml_ReplaceAllReference);

// Answers the controller's questions with fixed values; only the chat style is changed between
// runs.
class BenchHost : public ChatHost {
public:
    bool isRoomVisible() const override { return true; }
    bool isRoomActive() const override { return false; } // the mention check runs
    QString ownName() const override { return QStringLiteral("Ali"); }
    bool isIgnored(const QString &) const override { return false; }
    // Returns the style for the chat style line, "0" for the emoticons-off line, and "1" for the
    // five lines from kSettingEmoticonGroup1 on. The three colour lines get clSilver and anything
    // else gets an empty string.
    QString roomSetting(int line) const override
    {
        if (line == kSettingChatStyle)
            return style;
        if (line == kSettingEmoticonsOff)
            return QStringLiteral("0");
        if (line >= kSettingEmoticonGroup1 && line < kSettingEmoticonGroup1 + 5)
            return QStringLiteral("1");
        if (line == kSettingTitleColour || line == kSettingFrameColour || line == kSettingBorderColour)
            return QStringLiteral("clSilver");
        return {};
    }
    QString language() const override { return QStringLiteral("1"); }
    int fontSize() const override { return 10; }
    void mentionAlert(const QString &) override {}
    QString style = QStringLiteral("0");
};

// Public messages per second from the "Msg(All)" line into the public document
// (field extraction, mention check, emoticons, sanitiser, snippet, history limit).
void BM_MsgAll_IntoDocument(benchmark::State &state)
{
    BenchHost host;
    // Argument 0 gives style "0" (labelled plain layout) and argument 1 gives "1" (bubble layout).
    host.style = state.range(0) ? QStringLiteral("1") : QStringLiteral("0");
    ChatController chat(host, kPaths, {QStringLiteral("127.0.0.1")});
    // A fixed clock gives every message the same time text, so the figure does not depend on the
    // real time.
    chat.setClock([] { return QStringLiteral("10:00:00 PM"); });
    std::vector<QString> lines;
    // The 64 lines are formatted before the timed loop. Line i=60 carries the name number 60 and
    // then 60 % 57 = 3, 60 % 10 = 0 and 60 % 8 = 4.
    for (int i = 0; i < 64; ++i) {
        lines.push_back(QStringLiteral("**Msg(All)**<Mv(@)Mv>Se(00)nDfi(00)leمستخدم%1fi(01)le#1B0EBEfi(02)le<B>مرحبا "
                                       "بالجميع, hello :) everyone number %1 :12. ♥</B>fi(03)le%2fi(04)le%3fi(05)le%4"
                                       "fi(06)leSe(01)nDroom1Se(02)nD")
                            .arg(i)
                            .arg(i % 57)
                            .arg(i % 10)
                            .arg(i % 8));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        chat.MsgAll(lines[next]);
        next = (next + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "bubble layout" : "plain layout");
    // Reading the count after the loop keeps the document's contents in use.
    benchmark::DoNotOptimize(chat.publicDocument().count());
}
// Runs once per layout, with argument 0 and argument 1.
BENCHMARK(BM_MsgAll_IntoDocument)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
