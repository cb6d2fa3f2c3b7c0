#pragma once

#include <vector>

// The groups of one document's items (by CFOP, by CFOP and rate …) that the fiscal files sum:
// the group of `grupos` that `mesmo` finds equal to `novo`, or `novo` added at the end of the
// list. Writers write the list from its end, so the groups come out in reverse order of their
// first item.
template <typename Grupo, typename Mesmo>
Grupo &GrupoDocumento(std::vector<Grupo> &grupos, const Grupo &novo, Mesmo mesmo)
{
    for (Grupo &g : grupos)
        if (mesmo(g, novo))
            return g;
    grupos.push_back(novo);
    return grupos.back();
}
