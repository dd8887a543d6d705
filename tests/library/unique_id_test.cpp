// Unique ids: numbering per instance, holder counts, names and the registry.
#include <velmora/unique_id.h>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

// Each test numbers its own tag types, so every registry starts fresh.
template <int N>
struct tag_t {};
template <int N>
using numbered_t = velmora::unique_id<tag_t<N>>;

template <class Id>
unsigned long holders(unsigned long number) {
    auto const i = Id::sCounts().find(number);
    return i == Id::sCounts().end() ? 0 : i->second;
}

}  // namespace

TEST(UniqueId, NumbersStartAtZeroPerInstanceAndAreNeverReused) {
    using a_t = numbered_t<1>;
    using b_t = numbered_t<2>;
    unsigned long freed;
    {
        a_t a0, a1;
        b_t b0;
        EXPECT_EQ(a0.value(), 0u);
        EXPECT_EQ(a1.value(), 1u);
        EXPECT_EQ(b0.value(), 0u);
        EXPECT_TRUE(a0 < a1);
        EXPECT_FALSE(a1 < a0);
        freed = a1.value();
    }
    EXPECT_EQ(a_t::sCounts().count(freed), 0u);
    a_t a2;
    EXPECT_EQ(a2.value(), 2u);
}

TEST(UniqueId, CopiesAndAssignmentCountHolders) {
    using id = numbered_t<3>;
    id first;
    unsigned long const n = first.value();
    auto copy = std::make_unique<id>(first);
    EXPECT_EQ(copy->value(), n);
    EXPECT_TRUE(*copy == first);
    EXPECT_EQ(holders<id>(n), 2u);

    // Assigning an id of the same number changes no count.
    *copy = first;
    EXPECT_EQ(holders<id>(n), 2u);

    // Assigning another number moves the holder.
    id other;
    *copy = other;
    EXPECT_EQ(holders<id>(n), 1u);
    EXPECT_EQ(holders<id>(other.value()), 2u);

    // The number lives while any holder does.
    id keep(first);
    { id gone(std::move(first)); }
    EXPECT_EQ(holders<id>(n), 2u);
    copy.reset();
    EXPECT_EQ(holders<id>(other.value()), 1u);
}

TEST(UniqueId, NamesAreFoundMovedAndDroppedWithTheNumber) {
    using id = numbered_t<4>;
    id plain;
    EXPECT_EQ(plain.name(), "");
    EXPECT_FALSE(id::find("x"));

    unsigned long named_number;
    {
        id named("x");
        named_number = named.value();
        EXPECT_EQ(named.name(), "x");
        auto found = id::find("x");
        ASSERT_TRUE(found);
        EXPECT_TRUE(*found == named);
        EXPECT_EQ(holders<id>(named_number), 2u);

        // A taken name: no new id, registry as it was; with reuse, the same number.
        auto const before = id::sNextId();
        EXPECT_THROW({ id dup("x"); }, std::runtime_error);
        try {
            id dup("x");
        } catch (std::runtime_error const& e) {
            EXPECT_STREQ(e.what(), "unique_id name already exists");
        }
        EXPECT_EQ(id::sNextId(), before);
        EXPECT_EQ(holders<id>(named_number), 2u);
        id reused("x", true);
        EXPECT_TRUE(reused == named);
        EXPECT_EQ(holders<id>(named_number), 3u);

        // Renaming drops the old name.
        named.name("y");
        EXPECT_FALSE(id::find("x"));
        EXPECT_EQ(reused.name(), "y");
        named.name("");
        EXPECT_EQ(named.name(), "");
        EXPECT_FALSE(id::find("y"));
        named.name("z");
    }
    // The last holder's end takes the name with it.
    EXPECT_EQ(holders<id>(named_number), 0u);
    EXPECT_FALSE(id::find("z"));
    EXPECT_TRUE(id::sIdToName().empty());
}

TEST(UniqueId, NameTakenByAnotherNumberStaysWithIt) {
    using id = numbered_t<5>;
    id taken;
    {
        id first("shared");
        taken.name("shared");
        EXPECT_TRUE(*id::find("shared") == taken);
        EXPECT_EQ(first.name(), "");
    }
    // The first number's end must not take the name from its new holder.
    auto found = id::find("shared");
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found == taken);
    EXPECT_EQ(taken.name(), "shared");
}

TEST(UniqueId, PreinitializeReportsOnlyTheFirstCall) {
    using id = numbered_t<6>;
    EXPECT_TRUE(id::preinitialize());
    EXPECT_FALSE(id::preinitialize());
    id a;
    EXPECT_FALSE(id::preinitialize());
    EXPECT_EQ(a.value(), 0u);
}
