/*
 * Moves one text column between the database and a memo; texto_ holds the baseline that decides
 * whether a save has anything to write.
 */
#include "core/forms/MemoCRUD.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/ui/Memo.h"

TMemoCRUD::TMemoCRUD(TCustomMemo *memo, const QString &sqlAtualizacao, const QString &sqlSelecao,
                     TField *campoChave)
    : memo_(memo), sqlAtualizacao_(sqlAtualizacao), sqlSelecao_(sqlSelecao), campoChave_(campoChave)
{
}

void TMemoCRUD::Carregar()
{
    if (!memo_)
        return;
    if (!campoChave_ || campoChave_->IsNull() || campoChave_->AsString().isEmpty())
        memo_->Clear();
    else
        memo_->SetText(VarToStr(RetornaValorSQL(sqlSelecao_, campoChave_->AsString())));
    // Taken from the memo, not from the query result, so a change the control itself makes to the
    // text does not count as typing.
    texto_ = memo_->Text();
}

void TMemoCRUD::Limpar()
{
    if (memo_)
        memo_->Clear();
    texto_.clear();
}

void TMemoCRUD::Gravar()
{
    if (!memo_ || memo_->Text() == texto_)
        return;
    const QString chave = campoChave_ ? campoChave_->AsString() : QString();
    ExecutaSQL(sqlAtualizacao_, VarArrayOf({memo_->Text(), chave}));
    texto_ = memo_->Text();
}
