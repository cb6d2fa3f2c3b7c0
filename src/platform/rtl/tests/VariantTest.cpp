/*
 * Specifies how Variant stores, converts and compares values. The tests go from the kind each
 * constructor picks, through typed reads and text output, to arrays, the round trip through
 * QVariant and equality across kinds. Two themes recur: an unassigned value reads as an empty one
 * while Null refuses typed reads, and text uses a decimal comma and day/month/year dates. Tables
 * drive the broader checks, and RaisesWith checks the exact message where it matters.
 */
#include "platform/rtl/Variant.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/tests/RtlTestHelpers.h"

TEST(Variant, KindsOfTheConstructors)
{
    // The literal "abc" is worth its own row: C++ prefers turning a pointer into bool over a
    // user-defined conversion to QString, so without suitable handling it could end up as a
    // Boolean. The three integer widths must all give the one Integer kind.
    const struct
    {
        Variant value;
        VarType type;
    } cases[] = {
        {Variant(), VarType::Empty},
        {Variant::Null(), VarType::Null},
        {Variant(true), VarType::Boolean},
        {Variant(7), VarType::Integer},
        {Variant(qint64(1) << 40), VarType::Integer},
        {Variant(long(7)), VarType::Integer},
        {Variant(1.5), VarType::Double},
        {Variant("abc"), VarType::String},
        {Variant(QStringLiteral("abc")), VarType::String},
        {Variant(QDate(2024, 1, 2)), VarType::Date},
        {Variant(QTime(10, 0)), VarType::Time},
        {Variant(MakeDateTime(QDate(2024, 1, 2), QTime(10, 0))), VarType::DateTime},
        {Variant(QByteArray("\x01\x02")), VarType::Bytes},
        {VarArrayOf({1, "a"}), VarType::Array},
        {Variant(QDate()), VarType::Null}, // no date is no value
        {Variant(QDateTime()), VarType::Null},
    };
    // The index goes into the failure message because the rows have no names; it counts from 0.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].value.Type(), cases[i].type) << "case " << i;
}

TEST(Variant, NullAndUnassignedStayApart)
{
    const Variant empty, null = Variant::Null();
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_FALSE(VarIsNull(empty));
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    // Equality keeps the two apart even though VarToStr gives an empty string for both.
    EXPECT_FALSE(empty == null);
    EXPECT_TRUE(null == Variant::Null());
    EXPECT_EQ(VarToStr(empty), QString());
    // VarToStr is the lenient way to text: it accepts Null, whereas AsString on the same value
    // raises.
    EXPECT_EQ(VarToStr(null), QString());

    // unassigned reads as the empty value of any kind
    EXPECT_EQ(empty.AsInteger(), 0);
    EXPECT_EQ(empty.AsFloat(), 0.0);
    EXPECT_EQ(empty.AsString(), QString());
    EXPECT_FALSE(empty.AsBoolean());
    EXPECT_EQ(empty.AsDate(), DataZero());
    // Unassigned equals both 0 and "", so equality is not transitive across kinds: it must not be
    // used to tell whether a value was set. VarIsEmpty does that.
    EXPECT_TRUE(empty == Variant(0));
    EXPECT_TRUE(empty == Variant(""));

    // Null refuses every typed read
    EXPECT_TRUE(RaisesWith<EVariantTypeCastError>(
        [&] { null.AsInteger(); }, "Could not convert variant of type (Null) into type (Integer)"));
    EXPECT_TRUE(RaisesWith<EVariantTypeCastError>(
        [&] { null.AsString(); }, "Could not convert variant of type (Null) into type (String)"));
    EXPECT_TRUE(RaisesWith<EVariantTypeCastError>(
        [&] { null.AsFloat(); }, "Could not convert variant of type (Null) into type (Double)"));
    // EXPECT_THROW also accepts classes derived from the one named, and does not look at the
    // message.
    EXPECT_THROW(null.AsDateTime(), EVariantError);
    EXPECT_THROW(null.AsBoolean(), EVariantError);
    EXPECT_FALSE(null == Variant(0));
}

TEST(Variant, TextToNumbersAndDates)
{
    EXPECT_EQ(Variant("12").AsInteger(), 12);
    EXPECT_EQ(Variant(" 12").AsLargeInt(), 12);
    EXPECT_EQ(Variant("2,5").AsInteger(), 2); // halves to even, as every integer conversion
    EXPECT_DOUBLE_EQ(Variant("1,5").AsFloat(), 1.5);
    // Day 25 cannot be a month, so this input proves the day comes first.
    EXPECT_EQ(Variant("25/12/2023").AsDate(), QDate(2023, 12, 25));
    EXPECT_EQ(Variant("25/12/2023 10:30:00").AsDateTime(),
              MakeDateTime(QDate(2023, 12, 25), QTime(10, 30)));
    EXPECT_EQ(Variant("10:30").AsTime(), QTime(10, 30));
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_FALSE(Variant("False").AsBoolean());
    // Text that is not a truth word is tried as a number, and non-zero is true.
    EXPECT_TRUE(Variant("2").AsBoolean());

    EXPECT_TRUE(RaisesWith<EConvertError>([] { Variant("abc").AsInteger(); },
                                          "'abc' is not a valid integer value"));
    // Empty text is not the same as unassigned: Variant() reads as 0, Variant("") raises.
    EXPECT_TRUE(RaisesWith<EConvertError>([] { Variant("").AsInteger(); },
                                          "'' is not a valid integer value"));
    // The point is not accepted as a decimal separator; "1,5" above is the valid spelling.
    EXPECT_TRUE(RaisesWith<EConvertError>([] { Variant("1.5").AsFloat(); },
                                          "'1.5' is not a valid floating point value"));
    EXPECT_TRUE(
        RaisesWith<EConvertError>([] { Variant("x").AsDate(); }, "'x' is not a valid date"));
    EXPECT_TRUE(RaisesWith<EConvertError>([] { Variant("x").AsDateTime(); },
                                          "'x' is not a valid date and time"));
    // Text that is neither a truth word nor a number raises the cast error, which names the two
    // kinds, not the EConvertError of the number and date reads.
    EXPECT_TRUE(RaisesWith<EVariantTypeCastError>(
        [] { Variant("talvez").AsBoolean(); },
        "Could not convert variant of type (String) into type (Boolean)"));
}

TEST(Variant, ValuesToText)
{
    // A date-time at midnight prints as the bare date, so the time part shows up just when it is
    // not zero. Bytes are read as Windows-1252: 0xE7 is ç and 0xE3 is ã.
    const struct
    {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(qint64(10)), "10"},
        {Variant(-1.5), "-1,5"},
        {Variant(0.0), "0"},
        {Variant(true), "True"},
        {Variant(QDate(2023, 12, 25)), "25/12/2023"},
        {Variant(QTime(10, 30)), "10:30:00"},
        {Variant(MakeDateTime(QDate(2023, 12, 25))), "25/12/2023"},
        {Variant(MakeDateTime(QDate(2023, 12, 25), QTime(10, 30))), "25/12/2023 10:30:00"},
        {Variant(QByteArray("a\xe7\xe3o")), "ação"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.value.AsString(), QString::fromUtf8(c.text));
}

TEST(Variant, NumbersAndDates)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding away from zero
    // would give 3 and 4.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(-2.5).AsInteger(), -2);
    EXPECT_EQ(Variant(true).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Variant(7).AsFloat(), 7.0);
    // Dates convert to a count of days in which 31 December 1899 is 1, so day 0 is 30 December
    // 1899.
    EXPECT_DOUBLE_EQ(Variant(QDate(1899, 12, 31)).AsFloat(), 1.0);
    // Two whole days after 30 December 1899 is 1 January 1900, and the remaining 0.5 of a day is
    // 12:00.
    EXPECT_EQ(Variant(2.5).AsDateTime(), MakeDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    EXPECT_EQ(Variant(QDate(2024, 1, 2)).AsDateTime(), MakeDateTime(QDate(2024, 1, 2)));
    // A bare time is placed on DataZero(), the same day an unassigned value reads as.
    EXPECT_EQ(Variant(QTime(10, 0)).AsDateTime(), MakeDateTime(DataZero(), QTime(10, 0)));
    // 2^40 does not fit in 32 bits; the read must raise, not cut off the high bits. AsLargeInt
    // below returns the same value whole.
    EXPECT_THROW(Variant(qint64(1) << 40).AsInteger(), EVariantError);
    EXPECT_EQ(Variant(qint64(1) << 40).AsLargeInt(), qint64(1) << 40);
    // 1e300 is far beyond the 64-bit limit of about 9.2e18.
    EXPECT_THROW(Variant(1e300).AsLargeInt(), EVariantError);
    // date-times are kept naive whatever zone they came with
    const Variant local(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::LocalTime));
    EXPECT_EQ(local.AsDateTime(), MakeDateTime(QDate(2024, 1, 2), QTime(3, 4)));
}

TEST(Variant, Arrays)
{
    const Variant a = VarArrayOf({1, "a", Variant::Null()});
    // ASSERT, not EXPECT: with a wrong length the index reads below would raise and hide the real
    // cause.
    ASSERT_EQ(a.ArrayLength(), 3);
    EXPECT_EQ(a[0].AsInteger(), 1);
    EXPECT_EQ(a[1].AsString(), QStringLiteral("a"));
    EXPECT_TRUE(a[2].IsNull());
    // Indexes start at 0, so with three elements 3 is the first one out of range.
    EXPECT_TRUE(
        RaisesWith<EVariantError>([&] { a[3]; }, "Variant or safe array index out of bounds"));
    EXPECT_TRUE(RaisesWith<EVariantError>([] { Variant(1)[0]; }, "Variant is not an array"));
    EXPECT_THROW(Variant(1).ArrayLength(), EVariantError);
    EXPECT_THROW(a.AsString(), EVariantTypeCastError);
    // AsList wraps a single value in a list of one, although ArrayLength and [] refuse a value
    // that is not an array.
    EXPECT_EQ(Variant(5).AsList().size(), 1);
    // Elements compare pairwise, Null matching Null; a shorter array differs even when its
    // elements agree.
    EXPECT_TRUE(a == VarArrayOf({1, "a", Variant::Null()}));
    EXPECT_FALSE(a == VarArrayOf({1, "a"}));
    // copies share nothing observable
    Variant b = a;
    b = Variant(2);
    EXPECT_EQ(a.ArrayLength(), 3);
}

TEST(Variant, QVariantBridge)
{
    // Unassigned maps to an invalid QVariant and Null to a valid one that is null, which is how
    // the difference survives the trip.
    EXPECT_FALSE(Variant().ToQVariant().isValid());
    EXPECT_TRUE(Variant::FromQVariant(QVariant()).IsEmpty());
    EXPECT_TRUE(Variant::Null().ToQVariant().isNull());
    EXPECT_TRUE(Variant::Null().ToQVariant().isValid());
    EXPECT_TRUE(Variant::FromQVariant(Variant::Null().ToQVariant()).IsNull());

    // The byte array gives its length because it starts with a zero byte, at which the constructor
    // without a length would stop.
    const Variant values[] = {
        Variant(true),
        Variant(qint64(1) << 40),
        Variant(1.25),
        Variant("texto"),
        Variant(QDate(2024, 1, 2)),
        Variant(QTime(10, 11, 12)),
        Variant(MakeDateTime(QDate(2024, 1, 2), QTime(10, 11, 12))),
        Variant(QByteArray("\x00\xff", 2)),
        VarArrayOf({1, "b", Variant::Null()}),
    };
    for (const Variant &v : values) {
        const Variant back = Variant::FromQVariant(v.ToQVariant());
        // The kind is checked besides the value, since == also holds across kinds: true equals 1,
        // so a Boolean coming back as an Integer would pass the next line.
        EXPECT_EQ(back.Type(), v.Type()) << Variant::TypeName(v.Type()).toStdString();
        EXPECT_TRUE(back == v) << Variant::TypeName(v.Type()).toStdString();
    }
    // These QVariant types do not come from ToQVariant in the loop above; other Qt code can still
    // hand them in, and they must widen to the nearest kind.
    EXPECT_EQ(Variant::FromQVariant(QVariant(int(3))).Type(), VarType::Integer);
    EXPECT_EQ(Variant::FromQVariant(QVariant(3.5f)).Type(), VarType::Double);
    EXPECT_EQ(Variant::FromQVariant(QVariant(QStringList{"a", "b"})).ArrayLength(), 2);
}

TEST(Variant, ComparesLikeTheOriginal)
{
    // When text meets a number or a date, the text is converted first: "1,5" equals 1.5. Two texts
    // compare as text, with regard to case.
    const struct
    {
        Variant a, b;
        bool equal;
    } cases[] = {
        {Variant(1), Variant(1.0), true},
        {Variant(1), Variant(1.5), false},
        {Variant("1"), Variant(1), true},
        {Variant("1,5"), Variant(1.5), true},
        {Variant("abc"), Variant(1), false}, // not a number: different, no exception
        {Variant("abc"), Variant("abc"), true},
        {Variant("abc"), Variant("ABC"), false},
        {Variant(true), Variant(1), true},
        {Variant(QDate(2023, 12, 25)), Variant(MakeDateTime(QDate(2023, 12, 25))), true},
        {Variant("25/12/2023"), Variant(QDate(2023, 12, 25)), true},
        {Variant(), Variant(), true},
        {Variant(), Variant(0.0), true},
        {Variant::Null(), Variant(""), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
        // Swapping the operands must not change the answer, whichever side needs converting.
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal) << "case " << i << " reversed";
    }
}
