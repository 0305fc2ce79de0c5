/*
 * Checks that a tab stack finds and selects pages by an identifier stored as a property on each
 * page, and signals real changes of page only.
 */
#include "kit/ui/TabStack.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using kit::ui::TabStack;

TEST(TabStack, SelectsPagesByTheirIdentifiers) {
    TabStack stack;
    for (const char* id : {"Colecciones", "Artistas", "Todas"}) {
        auto* page = new QWidget;
        page->setProperty(TabStack::identifierProperty, QString::fromLatin1(id));
        stack.addWidget(page);
    }
    auto* odd = new QWidget;
    odd->setProperty(TabStack::identifierProperty, 7);
    stack.addWidget(odd);
    // Created after the pages are added, so the first page becoming current is not counted.
    QSignalSpy selected(&stack, &TabStack::didSelectTabViewItem);

    EXPECT_EQ(stack.selectedIdentifier().toString(), "Colecciones");
    stack.selectTabViewItemWithIdentifier("Todas");
    EXPECT_EQ(stack.selectedIdentifier().toString(), "Todas");
    ASSERT_EQ(selected.count(), 1);
    // Taking the signal out also empties the spy for the checks that follow.
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 2);

    // The shown page again, or an identifier no page has: nothing happens.
    stack.selectTabViewItemWithIdentifier("Todas");
    stack.selectTabViewItemWithIdentifier("Galerias");
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(stack.indexOfIdentifier("Artistas"), 1);
    // The last page holds the number 7, which the text "7" must not match.
    EXPECT_EQ(stack.indexOfIdentifier("7"), -1);

    // An identifier that is not text is told as it is.
    stack.setCurrentIndex(3);
    EXPECT_EQ(stack.selectedIdentifier().metaType(), QMetaType::fromType<int>());
}
