// Static objects into Bullet's broadphase in bulk: see RestingBroadphase.h.
#include "engine/physics/internal/RestingBroadphase.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

#include "engine/physics/internal/MovingWorld.h"

namespace engine::detail {

namespace {

// Bullet's own lists of the proxies at each stage.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

btDbvtNode* NewNode() {
    // As Bullet's tree allocates its nodes, so that it frees these as its own.
    return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
}

// A pair as Bullet's tree broadphase adds it: the older proxy first, each
// candidate counted towards the step's clean-up.
void AddPair(btDbvtBroadphase& bp, btDbvtProxy* a, btDbvtProxy* b) {
    if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
    bp.m_paircache->addOverlappingPair(a, b);
    ++bp.m_newpairs;
}

struct PairWithLeaf : btDbvt::ICollide {
    btDbvtBroadphase* bp = nullptr;
    btDbvtProxy* proxy = nullptr;
    void Process(const btDbvtNode* n) override {
        if (n != proxy->leaf) AddPair(*bp, static_cast<btDbvtProxy*>(n->data), proxy);
    }
};

struct Collect : btDbvt::ICollide {
    std::vector<btDbvtProxy*>* out = nullptr;
    void Process(const btDbvtNode* n) override { out->push_back(static_cast<btDbvtProxy*>(n->data)); }
};

// A balanced tree over the leaves, split at the median of the longest side.
btDbvtNode* Build(btDbvtNode** first, btDbvtNode** last) {
    const std::ptrdiff_t n = last - first;
    if (n == 1) return *first;
    btVector3 lo = (*first)->volume.Center(), hi = lo;
    for (btDbvtNode** it = first + 1; it != last; ++it) {
        const btVector3 c = (*it)->volume.Center();
        lo.setMin(c);
        hi.setMax(c);
    }
    const int axis = (hi - lo).maxAxis();
    btDbvtNode** mid = first + n / 2;
    std::nth_element(first, mid, last, [axis](const btDbvtNode* a, const btDbvtNode* b) {
        return a->volume.Center()[axis] < b->volume.Center()[axis];
    });
    btDbvtNode* node = NewNode();
    node->childs[0] = Build(first, mid);
    node->childs[1] = Build(mid, last);
    node->childs[0]->parent = node;
    node->childs[1]->parent = node;
    Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

} // namespace

bool RestingBroadphase::Meets(const btBroadphaseProxy& proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
    const auto& p = static_cast<const btDbvtProxy&>(proxy);
    if (!p.leaf) return false;
    return Intersect(p.leaf->volume, btDbvtVolume::FromMM(aabbMin, aabbMax));
}

// Every proxy is made here, as Bullet's own createProxy makes them, so that
// each can say whether it went in with many others.
btBroadphaseProxy* RestingBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                                  void* userPtr, int group, int mask, btDispatcher*) {
    auto* proxy = new (btAlignedAlloc(sizeof(Proxy), 16)) Proxy(aabbMin, aabbMax, userPtr, group, mask);
    proxy->m_uniqueId = ++m_gid;
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    if (object && MovingWorld::Stays(*object)) {
        proxy->leaf = nullptr;
        proxy->stage = m_stageCurrent;
        waiting.push_back(proxy);
        return proxy;
    }
    // Whatever arrived before it goes in first, as it would have.
    Admit();
    Insert(*proxy);
    movers.push_back(proxy);
    return proxy;
}

void RestingBroadphase::Admit() {
    if (waiting.empty()) return;
    if (waiting.size() < kTogether)
        for (Proxy* p : waiting) Insert(*p);
    else
        AdmitTogether();
    waiting.clear();
}

// What Bullet's own createProxy does with a new proxy.
void RestingBroadphase::Insert(Proxy& p) {
    const btDbvtVolume aabb = btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax);
    p.stage = m_stageCurrent;
    p.leaf = m_sets[0].insert(aabb, &p);
    ListAppend(&p, m_stageRoots[m_stageCurrent]);
    if (!m_deferedcollide) {
        PairWithLeaf pairs;
        pairs.bp = this;
        pairs.proxy = &p;
        m_sets[0].collideTV(m_sets[0].m_root, aabb, pairs);
        m_sets[1].collideTV(m_sets[1].m_root, aabb, pairs);
    }
}

void RestingBroadphase::AdmitTogether() {
    std::vector<btDbvtNode*> leaves;
    leaves.reserve(waiting.size());
    for (Proxy* p : waiting) {
        btDbvtNode* leaf = NewNode();
        // Its box as the world's own updates give it, with the margin for
        // contacts: a trigger woken for a step where it stands gets no other.
        const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        leaf->volume = btDbvtVolume::FromMM(p->m_aabbMin - margin, p->m_aabbMax + margin);
        leaf->childs[1] = nullptr;
        leaf->data = p;
        p->leaf = leaf;
        p->stage = STAGECOUNT;
        p->together = true;
        ListAppend(p, m_stageRoots[STAGECOUNT]);
        leaves.push_back(leaf);
    }
    btDbvtNode* subtree = Build(leaves.data(), leaves.data() + leaves.size());
    btDbvt& fixed = m_sets[1];
    if (btDbvtNode* old = fixed.m_root) {
        btDbvtNode* top = NewNode();
        top->childs[0] = old;
        top->childs[1] = subtree;
        old->parent = top;
        subtree->parent = top;
        Merge(old->volume, subtree->volume, top->volume);
        fixed.m_root = top;
    } else {
        fixed.m_root = subtree;
    }
    fixed.m_leaves += static_cast<int>(leaves.size());

    // Their pairs: each with the movers its box meets, in the order the
    // statics arrived and, for one static, movers of the moving tree first,
    // as Bullet's own search would add them.
    struct Hit {
        btDbvtProxy* still;
        btDbvtProxy* mover;
    };
    std::vector<Hit> hits;
    std::vector<btDbvtProxy*> found;
    Collect collect;
    collect.out = &found;
    for (btDbvtProxy* m : movers) {
        found.clear();
        fixed.collideTV(subtree, m->leaf->volume, collect);
        for (btDbvtProxy* s : found) hits.push_back({s, m});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        const bool aFixed = a.mover->stage == STAGECOUNT, bFixed = b.mover->stage == STAGECOUNT;
        return std::tie(a.still->m_uniqueId, aFixed, a.mover->m_uniqueId) <
               std::tie(b.still->m_uniqueId, bFixed, b.mover->m_uniqueId);
    });
    for (const Hit& h : hits) AddPair(*this, h.mover, h.still);
}

void RestingBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    Admit();
    if (auto it = std::find(movers.begin(), movers.end(), proxy); it != movers.end()) {
        *it = movers.back();
        movers.pop_back();
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void RestingBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher) {
    Admit();
    if (auto* p = static_cast<Proxy*>(proxy); p->together) {
        // Its box within its leaf's (woken for a step where it stands): the
        // pairs, found from leaves, stay as they are, and so does the leaf
        // in the resting tree.
        if (p->leaf->volume.Contain(btDbvtVolume::FromMM(aabbMin, aabbMax))) {
            p->m_aabbMin = aabbMin;
            p->m_aabbMax = aabbMax;
            return;
        }
        p->together = false;
    }
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void RestingBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
    Admit();
    btDbvtBroadphase::rayTest(rayFrom, rayTo, callback, aabbMin, aabbMax);
}

void RestingBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    Admit();
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
}

void RestingBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    Admit();
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void RestingBroadphase::resetPool(btDispatcher* dispatcher) {
    Admit();
    btDbvtBroadphase::resetPool(dispatcher);
}

} // namespace engine::detail
