#pragma once

#include <QString>

// The two kinds of a sales goal, shared by the goal screens: the group the targets are given to
// and the item they are given for. The ordinal is what the menu and the screens pass around (the
// shell's goal keys use these numbers); the text is what `meta` stores in `metagrupo` and
// `metaitem`.
enum TTipoGrupoMeta { tgmSupervisor, tgmVendedor, tgmAreaVenda, tgmEmpresa };

enum TTipoItemMeta {
    timSupervisor,
    timVendedor,
    timAreaVenda,
    timFornecedor,
    timDepartamento,
    timSecao,
    timCategoria,
    timSubcategoria,
    timMarca,
    timFamilia,
    timProduto,
    timDistribuicao
};

// The stored text of a kind's ordinal ("VENDEDOR", "DISTRIBUICAO" …); empty outside the list.
QString TipoGrupoMetaParaTexto(int tipo);
QString TipoItemMetaParaTexto(int tipo);
