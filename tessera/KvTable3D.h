// The Tessera in three dimensions over the types of its fields: the model of KvTable<X, Y>
// drawn as a scene (KvTesseraScene) over the whole window, moved by the drags the mouse
// bindings give and by keys, its cells picked under the pointer, clicked or gathered by the
// selection gestures. The twelve forms are made once, in KvTable3D.cpp.
#pragma once

#include "tessera/KvTable.h"
#include "tessera/KvTesseraScene.h"

namespace tessera {

template <typename X, typename Y>
class KvTable3D : public KvTable<X, Y>, public KvTesseraScene {
public:
    KvTable3D(KvCharStar title, HWND window, const std::vector<KvRef<KvVariable>>& fields,
              int flag);

    // The grid's pixels as the flat view has them, then the whole window for the scene.
    void Layout() override;
    void DrawAxes() override;
    void DrawData(const RECT& area) override;
    // The detail of the picked cell; the flat grid's outline of the focus cell has no place
    // in the scene.
    void DrawIndication() override;
    void HighChanged(const KvTableList& tables) override;
    // Nothing is a single case of the scene: picking names cells.
    int ItemAt(int x, int y, int* count, std::vector<int>* rows) override;
    bool Indicate(int x, int y) override;
    void MarkAt(int x, int y, std::span<unsigned char> inside) override;
    void MarkInSelector(const KvSelector& selector, std::span<unsigned char> inside) override;
    int ItemInSelector(::KvTable& table, int row, int state, const KvSelector& selector) override;
    bool DoMouse(int flags, int event) override;
    bool DoKey(int kind) override;
    void OnTimer(UINT_PTR id) override;

private:
    int function_ = Kv3DBase::MouseNone;
    bool moving3D_ = false;
};

} // namespace tessera

extern template class tessera::KvTable3D<int, int>;
extern template class tessera::KvTable3D<int, double>;
extern template class tessera::KvTable3D<int, KvCharStar>;
extern template class tessera::KvTable3D<int, KvDate>;
extern template class tessera::KvTable3D<KvCharStar, int>;
extern template class tessera::KvTable3D<KvCharStar, double>;
extern template class tessera::KvTable3D<KvCharStar, KvCharStar>;
extern template class tessera::KvTable3D<KvCharStar, KvDate>;
extern template class tessera::KvTable3D<KvDate, int>;
extern template class tessera::KvTable3D<KvDate, double>;
extern template class tessera::KvTable3D<KvDate, KvCharStar>;
extern template class tessera::KvTable3D<KvDate, KvDate>;
