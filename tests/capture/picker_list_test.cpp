#include "actions/RewriteStyle.h"
#include "actions/TranslationLanguages.h"
#include "capture/PickerList.h"
#include "ui/FadingHoverStyle.h"

#include "support/WidgetMouse.h"
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brivane::capture;
using namespace brivane::actions;
using namespace brivane::ui;

TEST(TranslationLanguagesTest, FiftyLabelsInOrder) {
    // GIVEN the language list THEN it has the 50 labels, English first, then Chinese, Hindi, Arabic
    const QStringList& labels = TranslationLanguages::labels();
    ASSERT_EQ(labels.size(), 50);
    EXPECT_EQ(labels[0], QStringLiteral("🇬🇧 English"));
    EXPECT_EQ(labels[1], QStringLiteral("🇨🇳 Chinese (Mandarin)"));
    EXPECT_EQ(labels[2], QStringLiteral("🇮🇳 Hindi"));
    EXPECT_EQ(labels[3], QStringLiteral("🇸🇦 Arabic"));
    EXPECT_EQ(labels[44], QStringLiteral("🇮🇳 Tamil"));
    EXPECT_EQ(labels[49], QStringLiteral("🇻🇳 Vietnamese"));
    // and the other 46 in alphabetical order of their names, no two labels equal
    QStringList names;
    for (qsizetype i = 4; i < labels.size(); ++i) {
        names << TranslationLanguages::languageFromLabel(labels[i]).trimmed();
    }
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), 50);
    // every label: a flag of two regional indicators, one blank, the name
    for (const QString& label : labels) {
        const auto codePoints = label.toUcs4();
        ASSERT_GE(codePoints.size(), 4) << label.toStdString();
        EXPECT_TRUE(codePoints[0] >= 0x1F1E6 && codePoints[0] <= 0x1F1FF) << label.toStdString();
        EXPECT_TRUE(codePoints[1] >= 0x1F1E6 && codePoints[1] <= 0x1F1FF) << label.toStdString();
        EXPECT_EQ(codePoints[2], U' ') << label.toStdString();
    }
}

TEST(TranslationLanguagesTest, LanguageIsTheLabelWithoutItsFirstCharacter) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("🇬🇧 English"), QStringLiteral(" English")},
        {QStringLiteral("🇨🇳 Chinese (Mandarin)"), QStringLiteral(" Chinese (Mandarin)")},
        {QStringLiteral("🇮🇳 Tamil"), QStringLiteral(" Tamil")},
        {QStringLiteral("English"), QStringLiteral("nglish")}, // no flag: the first letter goes
        {QStringLiteral("é"), QString()},                      // one character of two code points
        {QString(), QString()},
    };
    for (const auto& [label, language] : cases) {
        // GIVEN a picker label WHEN its first user-perceived character is dropped THEN the blank stays
        EXPECT_EQ(TranslationLanguages::languageFromLabel(label), language) << label.toStdString();
    }
}

TEST(PickerListModelTest, ModesListTheirItems) {
    // GIVEN each mode THEN languages list the 50 labels and tones the six in RewriteStyle order
    PickerListModel languages(PickerMode::languages, std::nullopt);
    EXPECT_EQ(languages.items(), TranslationLanguages::labels());
    PickerListModel tones(PickerMode::rewriteStyle, std::nullopt);
    EXPECT_EQ(tones.items(),
              (QStringList{QStringLiteral("🏛️ Formal"), QStringLiteral("💬 Conversational"),
                           QStringLiteral("⚖️ Objective"), QStringLiteral("🎓 Authoritative"),
                           QStringLiteral("🔥 Provocative"), QStringLiteral("📚 Academic")}));
}

TEST(PickerListModelTest, SelectHandsOverTheSelectedLabelOnly) {
    QStringList chosen;
    PickerListModel model(PickerMode::languages, std::nullopt);
    QObject::connect(&model, &PickerListModel::itemSelected,
                     [&chosen](const QString& label) { chosen << label; });
    // GIVEN no selection WHEN Select THEN nothing is handed over
    model.pressSelect();
    EXPECT_TRUE(chosen.isEmpty());
    // GIVEN a label the list does not show WHEN selected THEN it is ignored
    model.select(QStringLiteral("Klingon"));
    EXPECT_FALSE(model.current().has_value());
    // GIVEN Tamil selected WHEN Select (twice) THEN the whole label, flag included, each time
    model.select(QStringLiteral("🇮🇳 Tamil"));
    model.pressSelect();
    model.pressSelect();
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("🇮🇳 Tamil"), QStringLiteral("🇮🇳 Tamil")}));
    // and the view does not close itself
    EXPECT_TRUE(model.isPresented());
}

TEST(PickerListModelTest, CloseOnlyDismisses) {
    bool called = false;
    PickerListModel model(PickerMode::rewriteStyle, QStringLiteral("🏛️ Formal"));
    QObject::connect(&model, &PickerListModel::itemSelected, [&called] { called = true; });
    // GIVEN an open sheet with a selection WHEN closed THEN it is no longer presented and nothing is handed
    // over
    model.close();
    EXPECT_FALSE(model.isPresented());
    EXPECT_FALSE(called);
}

TEST(PickerListTest, ClickingARowAndSelectReportsTheLabel) {
    QStringList chosen;
    // GIVEN the language sheet as the bar opens it: no current selection
    PickerList view(std::nullopt, PickerMode::languages);
    QObject::connect(&view, &PickerList::itemSelected, [&chosen](const QString& label) { chosen << label; });
    view.show();
    ASSERT_EQ(view.list()->count(), 50);
    EXPECT_TRUE(view.list()->selectedItems().isEmpty());
    EXPECT_EQ(view.size(), QSize(360, 250));
    // AND Select carries the check-mark symbol and the bar's hover style, the close button the x-mark
    EXPECT_EQ(view.selectButton()->text(), QStringLiteral("Select"));
    EXPECT_FALSE(view.selectButton()->icon().isNull());
    EXPECT_NE(view.selectButton()->findChild<FadingHoverStyle*>(), nullptr);
    EXPECT_FALSE(view.closeButton()->icon().isNull());
    EXPECT_TRUE(view.closeButton()->text().isEmpty());

    // WHEN Select is clicked with nothing selected THEN nothing
    brivane::test::WidgetMouse::click(view.selectButton());
    EXPECT_TRUE(chosen.isEmpty());

    // WHEN Tamil's row is clicked and then Select THEN the sheet reports "🇮🇳 Tamil"
    QListWidgetItem* tamil = view.list()->item(44);
    view.list()->scrollToItem(tamil);
    brivane::test::WidgetMouse::click(view.list()->viewport(), view.list()->visualItemRect(tamil).center());
    EXPECT_EQ(view.model().current(), QStringLiteral("🇮🇳 Tamil"));
    brivane::test::WidgetMouse::click(view.selectButton());
    EXPECT_EQ(chosen, QStringList{QStringLiteral("🇮🇳 Tamil")});
}

TEST(PickerListTest, CloseButtonDismissesAndReopeningShowsNoSelection) {
    int calls = 0;
    bool dismissed = false;
    {
        // GIVEN a tone sheet with Formal selected
        PickerList view(std::nullopt, PickerMode::rewriteStyle);
        QObject::connect(&view, &PickerList::itemSelected, [&calls] { ++calls; });
        QObject::connect(&view, &PickerList::dismissed, [&dismissed] { dismissed = true; });
        view.model().select(QStringLiteral("🏛️ Formal"));
        EXPECT_TRUE(view.list()->item(0)->isSelected());
        // WHEN the round close button is clicked THEN the sheet is dismissed and nothing is chosen
        brivane::test::WidgetMouse::click(view.closeButton());
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(calls, 0);
    }
    // WHEN the sheet opens again THEN it starts without a selection
    PickerList again(std::nullopt, PickerMode::rewriteStyle);
    EXPECT_FALSE(again.model().current().has_value());
    EXPECT_TRUE(again.list()->selectedItems().isEmpty());
}
