#pragma once

// The price-book pricing screen on the price grid's fixture: book 101 of company 1 with book
// 102 derived from it, book 201 of company 2; rice, beans (no tax rule) and salt in line. The
// screen opened, selected and driven as a user would.
#include "FormPrecoTestSupport.h"
#include "products/FormPrecificacaoLivro.h"

class FormPrecificacaoLivroTest : public FormPrecoTest
{
protected:
    TFormPrecificacaoLivro &Tela()
    {
        return Abre(QStringLiteral("formprecificacaolivro"), FormPrecificacaoLivro);
    }

    // The screen with book `livro` selected.
    TFormPrecificacaoLivro &Seleciona(int livro = LivroSP)
    {
        TFormPrecificacaoLivro &f = Tela();
        f.FrameFormPrecoFiltros1->EditLPCod->SetText(QString::number(livro));
        f.bbSel->Click();
        return f;
    }

    // (product, book) of every row, in grid order.
    static QList<std::pair<int, int>> Linhas(TFormPrecificacaoLivro &f)
    {
        QList<std::pair<int, int>> r;
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
            r.append({Campo(f, "procod").AsInteger(), Campo(f, "lpcod").AsInteger()});
        f.QueryPreco->First();
        return r;
    }

    static bool Vai(TFormPrecificacaoLivro &f, int produto, int livro)
    {
        return f.QueryPreco->Locate(QStringLiteral("procod;lpcod"),
                                    VarArrayOf({Variant(produto), Variant(livro)}));
    }

    static TField &Campo(TFormPrecificacaoLivro &f, const char *nome)
    {
        return f.QueryPreco->FieldByName(QString::fromLatin1(nome));
    }

    static void Muda(TFormPrecificacaoLivro &f, const char *campo, const Variant &valor)
    {
        f.QueryPreco->Edit();
        Campo(f, campo).SetValue(valor);
        f.QueryPreco->Post();
    }

    void Grava(TFormPrecificacaoLivro &f)
    {
        Responde(QStringLiteral("Tem certeza que deseja gravar essa precificação?"), mrYes);
        f.tbGravarClick(f.tbGravar);
    }

    // Everything the save may write, as text.
    static QString Tabelas()
    {
        return VarToStr(RetornaValorSQL(QStringLiteral(
            "select concat_ws(' / ', (select string_agg(concat_ws(',', precolpcod, precoprocod, "
            "precodisp, precoperccom, precomargideal, precomarkupideal, precovlvendafuturo, "
            "precovlvendaatual, precodesc, precopercdespfixa, precoantvlvenda, "
            "precoanthorario, acao), ';' order by precolpcod, precoprocod) from preco), "
            "(select string_agg(concat_ws(',', estempparcod, estprocod, estvlnfultentr, "
            "estvlfreteultentr, estcustocompra), ';' order by 1, 2) from est), (select "
            "string_agg(concat_ws(',', fpeprocod, fpefrete, fpefretetipovalor), ';') from "
            "fpe))")));
    }
};
