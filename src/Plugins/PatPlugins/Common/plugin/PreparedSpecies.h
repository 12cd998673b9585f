#pragma once
// The prepared comparison of one species' pattern class behind the plugin
// interface: a new pattern made ready as a query, a stored one reduced to
// what the comparison reads of it. Patterns of another class are refused
// with std::bad_cast, as ComparePatterns refuses them. Needs PatComparison.

#include <memory>
#include <stdexcept>

#include "PatPlugin.h"
#include "PatternComparer.h"

template <class PatternType>
class SpeciesStored : public cPreparedPattern {
public:
    explicit SpeciesStored(const PatternType& pattern) : Stored(pattern) {}
    std::size_t MemoryUsage() const override { return sizeof(*this) - sizeof(Stored) + Stored.MemoryUsage(); }
    const PreparedStored& get() const { return Stored; }

private:
    PreparedStored Stored;
};

template <class PatternType>
class SpeciesQuery : public cPreparedQuery {
public:
    explicit SpeciesQuery(const PatternType& newPattern) : Query(newPattern) {}
    float Compare(const cStomachPattern& storedPattern) const override
    {
        return Query.compare(dynamic_cast<const PatternType&>(storedPattern));
    }
    float Compare(const cPreparedPattern& storedPattern) const override
    {
        return Query.compare(dynamic_cast<const SpeciesStored<PatternType>&>(storedPattern).get());
    }

private:
    PreparedQuery Query;
};

template <class PatternType>
std::unique_ptr<cPreparedQuery> PrepareSpeciesQuery(const cStomachPattern& newPattern)
{
    return std::make_unique<SpeciesQuery<PatternType>>(dynamic_cast<const PatternType&>(newPattern));
}

template <class PatternType>
std::shared_ptr<const cPreparedPattern> PrepareSpeciesStored(const std::shared_ptr<const cStomachPattern>& stored)
{
    if (!stored)
        throw std::invalid_argument("PrepareStored: no pattern");
    return std::make_shared<SpeciesStored<PatternType>>(dynamic_cast<const PatternType&>(*stored));
}
