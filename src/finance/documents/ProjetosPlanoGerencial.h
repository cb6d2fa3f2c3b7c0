#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;

// The printouts of the managerial chart, our layouts drawn from the datasets the screens hand
// over (company header with "Data", then a tree, A4 portrait):
// - "RelPlanoConta.RAV": every group of "RQCGC" (gc_codigo, gc_descricao) and under it its
//   accounts of "RQCRelConta" (conta_codigo, conta_descricao, the purpose and the status);
// - "RelCentroCusto.RAV": the roots of "RQCCC0", under each its centres of "RQCCC1", under
//   those their centres of "RQCCC2" (cc_codigo, cc_descricao, "Ativo"), indented by level.
// A child dataset is the screen's to reopen when its parent moves (its after-scroll).
inline const QString ProjetoPlanoConta = QStringLiteral("RelPlanoConta.RAV");
inline const QString ProjetoCentroCusto = QStringLiteral("RelCentroCusto.RAV");
void RegistrarProjetosPlanoGerencial();

// One level of a tree printout: its dataset and the fields of its columns.
struct TNivelArvoreRave
{
    TDataSet *DataSet = nullptr;
    QStringList Campos;
};

// The lines of a tree, depth first: each row of the first level followed by the rows its child
// level has after the parent moved there; the first cell indented by the level. A missing or
// closed dataset gives no rows at its level.
QList<QStringList> LinhasArvoreRave(const QList<TNivelArvoreRave> &niveis);
