// The fast comparison against the plain reference with the parameters of
// every species, on patterns made by the species' own classes: pairs of one
// animal, of two animals, of a pattern and itself, and of a pattern and one
// with its cells scrambled, through patternEquality, a prepared query and a
// prepared query against the cache's form of the stored pattern.

#include <cctype>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "PatternComparer.h"
#include "comparison_reference.h"
#include "species_patterns.h"

namespace {

int pairsPerSpecies()
{
    // BP_COMPARISON_PAIRS=100000 runs the long check on demand.
    const char* n = std::getenv("BP_COMPARISON_PAIRS");
    return n ? std::max(1, std::atoi(n)) : 2000;
}

}  // namespace

class SpeciesComparison : public ::testing::TestWithParam<size_t> {};

TEST_P(SpeciesComparison, AgreesWithThePlainReferenceOnRandomPairs)
{
    const int pairs = pairsPerSpecies();
    {
        const species::Species& s = species::all()[GetParam()];
        SCOPED_TRACE(s.name);
        const species::Population pop(s, 60, 20240611);
        const size_t n = pop.first.size();
        int masked = 0;
        for (const auto& p : pop.first)
            masked += p->IgnoredData() != nullptr;
        EXPECT_EQ(masked > 0, s.paintedOut);

        // Photographs with their cells scrambled: many transforms score alike.
        std::mt19937 rng(7);
        std::vector<std::unique_ptr<cContinousPattern>> scrambled;
        for (int i = 0; i < 8; ++i) {
            scrambled.push_back(species::photograph(s, species::animal(s, rng), rng));
            cContinousPattern& t = *scrambled.back();
            const int w = int(t.GetCmpSize().x), h = int(t.GetCmpSize().y);
            for (int k = 0; k < w * h; ++k)
                std::swap(t.CmpDataAt(int(rng() % unsigned(w)), int(rng() % unsigned(h))),
                          t.CmpDataAt(int(rng() % unsigned(w)), int(rng() % unsigned(h))));
        }

        int mismatches = 0;
        for (int round = 0; round < pairs && mismatches < 5; ++round) {
            const size_t i = rng() % n, j = rng() % n;
            const cContinousPattern* a = pop.first[i].get();
            const cContinousPattern* b = nullptr;
            switch (round % 8) {
            case 0:
            case 1:
            case 2:
                b = pop.second[i].get();  // one animal
                break;
            case 3:
            case 4:
                b = pop.second[j].get();  // two animals
                break;
            case 5:
                a = pop.second[i].get();
                b = pop.first[j].get();
                break;
            case 6:
                b = scrambled[j % scrambled.size()].get();
                break;
            default:
                b = a;
                break;
            }
            const float expected = Reference(*a, *b, a->GetCompareParameters()).run();
            const PreparedQuery query(*a);
            const float plain = patternEquality(*a, *b), prepared = query.compare(*b),
                        cached = query.compare(PreparedStored(*b));
            if (plain != expected || prepared != expected || cached != expected) {
                ++mismatches;
                ADD_FAILURE() << "round " << round << ": reference " << expected << ", plain " << plain
                              << ", prepared " << prepared << ", cached " << cached;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySpecies, SpeciesComparison, ::testing::Range<size_t>(0, species::all().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = species::all()[info.param].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
