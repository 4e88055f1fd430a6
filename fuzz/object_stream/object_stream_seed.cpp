// Writes object-update bodies as the server sends them (each led by the
// minor's selector byte) into the corpus folder given as the argument.
#include <string>
#include <vector>

#include "ObjectStreamWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Seed(uint8_t selector, const std::vector<uint8_t>& body) {
    std::string seed(1, static_cast<char>(selector));
    seed.append(body.begin(), body.end());
    return seed;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    using qeltest::ObjectStreamWriter;
    ObjectStreamWriter adds;
    adds.CreatureAdd(0x80000010u, 1, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
    adds.CreatureAdd(0x80000011u, 0, {4.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 10004);
    adds.WorkRemaining(2, 5);
    ObjectStreamWriter every;
    every.CreatureUpdateEveryGroup(0x80000010u, 3, 0);
    every.CreatureUpdateEveryGroup(0x80000012u, 2, 2);
    ObjectStreamWriter walk;
    walk.CreatureWalk(0x80000011u, {4.0f, 1.0f, 0.0f}, {{5.0f, 1.0f, 0.0f}, {6.0f, 3.0f, 0.0f}});
    walk.CreatureDelete(0x80000011u, 0, 0, 1500, 0);
    walk.CreatureDelete(0x80000010u, 1, 1, 0, 1);
    ObjectStreamWriter appearance;
    appearance.Byte('P');
    appearance.Byte(5);
    appearance.Id(0x80000010u);
    appearance.Word(0x0001 | 0x0004 | 0x0200 | 0x0800);
    appearance.Word(6);
    appearance.Byte(1);
    appearance.Byte(2);
    appearance.Byte(1);
    appearance.Byte('D');
    appearance.Id(0x80000030u);
    appearance.Dword(0x10);
    appearance.Bool(1);
    ObjectStreamWriter control;
    control.Id(0x80000010u);
    ObjectStreamWriter effect;
    effect.Id(0x80000010u);
    effect.Word(7);
    effect.Vector3(1.0f, 2.0f, 3.0f);
    return qeltest::WriteSeedCorpus(argc, argv,
                                    qeltest::NumberedSeeds({Seed(0, adds.m_bytes), Seed(0, every.m_bytes),
                                                            Seed(0, walk.m_bytes), Seed(0, appearance.m_bytes),
                                                            Seed(1, control.m_bytes), Seed(2, effect.m_bytes)}));
}
