/*
 * Rebuilds a small, fixed set of rows before each test and offers helpers that move the screen's
 * two queries: QueryPro for products and QueryPreco for the price rows of the current product. A
 * test can position a row with VaiParaLivro, change it with Muda, press save through Grava and
 * read the table back with Preco. Answers to dialogs are queued before the action that opens them,
 * because the dialog runs inside that action. LeCelula stands apart: it judges what a grid painted
 * by counting pixel colours.
 */
#pragma once

// The price grid screen's fixture: two companies, their books, four products and their price
// rows, with helpers to reach rows and drive the screen as a user would.
#include "CadastrosProdutosTestSupport.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/controls/UtilTela.h"
#include "core/listings/FormL.h"
#include "core/text/Texto.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "products/FormPreco.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"
#include "shell/FormMensSenha.h"

#include <QHeaderView>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include <functional>

// A grid cell as drawn, read from a grab: its dark, red and inactive-caption pixels and the
// pictures of the image list found in the square at its left.
struct TCelulaPintada
{
    int pretos = 0, vermelhos = 0, inativos = 0;
    QList<int> figuras;
};

// Pictures are recognised by one colour each, so two of them can be told apart only when their
// first opaque pixels differ. The indexes in figuras are positions in the image list.
inline TCelulaPintada LeCelula(const QImage &imagem, const QRect &celula, const TImageList &lista)
{
    TCelulaPintada r;
    const QRect quadrado(celula.left(), celula.top(), celula.height(), celula.height());
    // The first fully opaque pixel, row by row from the top, stands for the whole picture.
    // Half-transparent pixels are passed over, since they blend with the cell's background and
    // would not match in the grab.
    QList<QColor> cores;
    for (int i = 0; i < lista.Count(); ++i) {
        const QImage figura = lista.Pixmap(i).toImage();
        QColor cor;
        for (int y = 0; y < figura.height() && !cor.isValid(); ++y)
            for (int x = 0; x < figura.width() && !cor.isValid(); ++x)
                if (figura.pixelColor(x, y).alpha() == 255)
                    cor = figura.pixelColor(x, y);
        cores << cor;
    }
    for (int i = 0; i < cores.size(); ++i) {
        int n = 0;
        for (int y = quadrado.top(); y <= quadrado.bottom(); ++y)
            for (int x = quadrado.left(); x <= quadrado.right(); ++x)
                n += imagem.pixelColor(x, y).rgb() == cores[i].rgb();
        // Ten exact matches are asked for, so that a few stray pixels of the same colour do not
        // count as a picture.
        if (n >= 10)
            r.figuras << i;
    }
    // With a picture present the text scan starts one cell height further right: a cell 20 pixels
    // high is read from x + 20, so the picture's own dark or red pixels are not taken for text.
    const QRect texto = r.figuras.isEmpty() ? celula : celula.adjusted(celula.height(), 0, 0, 0);
    for (int y = texto.top(); y <= texto.bottom(); ++y)
        for (int x = texto.left(); x <= texto.right(); ++x) {
            const QColor c = imagem.pixelColor(x, y);
            // A pixel lands in at most one count: (200, 40, 40) is red, (191, 205, 219) is
            // inactive and (120, 120, 120) counts nowhere. The margins leave room for smoothed
            // text edges.
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                ++r.pretos;
            else if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++r.vermelhos;
            else if (std::abs(c.red() - 191) <= 12 && std::abs(c.green() - 205) <= 12 &&
                     std::abs(c.blue() - 219) <= 12)
                ++r.inativos;
        }
    return r;
}

// Two companies: company 1 (São Paulo) with its own book 101, book 102 linked to it and no
// tax rule for the bean's NCM; company 2 (Rio) with book 201. Rice is stocked by both, beans
// and salt by company 1 (salt with no out-of-line flag at all), oil is out of line.
class FormPrecoTest : public CadastrosProdutosTest
{
protected:
    // SetUp writes the product and book codes as plain numbers in its SQL, so a value changed here
    // must be changed there as well.
    static constexpr int Arroz = 900, Feijao = 901, Oleo = 902, Sal = 903;
    static constexpr int LivroSP = 101, LivroVinc = 102, LivroRJ = 201;
    static constexpr int Fornecedor = 50, Rca = 70, RcaSemClientes = 71, Cliente = 80, Grupo = 5;

    void SetUp() override
    {
        // The rows that refer to the products go before the products' own fixture empties them.
        for (const char *sql :
             {"delete from preco", "delete from tribpro", "delete from clilp", "delete from clirca",
              "delete from cli where cliparcod = 80", "delete from loc where loccod = 1"})
            ExecutaSQL(QString::fromLatin1(sql));
        CadastrosProdutosTest::SetUp();
        // Parents go in before the rows that refer to them, such as par before forn and rca, and
        // lp before preco. Inserts with "on conflict do nothing" accept rows that are already
        // there, and the updates then bring par and emp to the wanted values either way. Rice has
        // prices in books 101, 102 and 201 and beans in 101, while oil and salt have no price row.
        for (const char *sql : {
                 "delete from trib",
                 "update conf set confnumcasadecpreco = null",
                 "delete from lp where lpcod >= 100",
                 "insert into mun (muncod, mundes, munufsigla) values (9990001, 'SAO PAULO', "
                 "'SP'), (9990002, 'RIO', 'RJ') on conflict do nothing",
                 "insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL') on conflict "
                 "do nothing",
                 "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
                 "cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins) values ('01', 1, 1.65, 7.6) "
                 "on conflict do nothing",
                 "insert into par (parcod, pardes) values (50, 'FORNECEDOR'), (70, 'RCA UM'), "
                 "(71, 'RCA SEM CLIENTES'), (80, 'CLIENTE UM') on conflict do nothing",
                 "insert into forn (forparcod) values (50) on conflict do nothing",
                 "insert into rca (rcaparcod) values (70), (71) on conflict do nothing",
                 "update par set parmuncod = 9990001, parsit = 'A' where parcod in (1, 80)",
                 "update par set parmuncod = 9990002 where parcod = 2",
                 "update emp set empregtribcod = 1, emppercirpj = 1.2, empperccsll = 1.08, "
                 "emppercdespfixa = 3, empaprovcredpiscofins = 'S' where empparcod in (1, 2)",
                 "insert into marcas (marcascod, marcasdes) values (1, 'MARCA')",
                 "insert into pro (procod, prodes, proref, proncm, promarcascod) values "
                 "(900, 'ARROZ', 'R1', '10061000', 1), (901, 'FEIJAO', 'R2', '07133319', 1), "
                 "(902, 'OLEO', 'R3', '15079011', 1), (903, 'SAL', 'R4', '25010020', 1)",
                 "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
                 "uvecodbar) values (9001, 900, 'P', 'FD 10', 'FD', 10, '789001'), (9011, 901, "
                 "'P', 'FD 20', 'FD', 20, '789011'), (9021, 902, 'P', 'CX', 'CX', 20, "
                 "'789021'), (9031, 903, 'P', 'PC', 'PC', 1, '789031')",
                 "insert into est (estempparcod, estprocod, estqtde, estforalinha, "
                 "estcstpiscofinscod, estdispven, estdtultentr, estforparcodultentr, "
                 "estvlnfultentr, estvlfreteultentr, estvlipiultentr, estvlstultentr, "
                 "estvloutrosultentr, estvldescultentr, estvlcredicmsultentr, "
                 "estvlcredpiscofinsultentr, estaprovcredicms, estaliqipi, estcustoreal) values "
                 "(1, 900, 10, 'N', '01', 'S', '2026-03-10', 50, 100, 5, 2, 1, 0.5, 3, 12, 9.25, "
                 "'S', 0, 95), "
                 "(2, 900, 4, 'N', '01', 'S', '2026-01-05', null, 80, 0, 0, 0, 0, 0, 0, 0, 'N', "
                 "0, 80), "
                 "(1, 901, 7, 'N', '01', 'S', '2025-11-20', 50, 40, 0, 0, 0, 0, 0, 0, 0, 'N', "
                 "0, 40), "
                 "(1, 902, 1, 'S', '01', 'S', null, null, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 0, 0), "
                 "(1, 903, 2, null, '01', 'S', null, null, 1, 0, 0, 0, 0, 0, 0, 0, 'N', 0, 1)",
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, "
                 "fpefretetipovalor) values (1, 50, 901, 'P', 'P')",
                 "insert into lp (lpcod, lpdes, lpuf, lppercfrete, lpempparcod, lplpcod) values "
                 "(101, 'LIVRO SP', 'SP', 2, 1, null), (102, 'LIVRO SP VINCULADO', 'SP', 2, 1, "
                 "101), (201, 'LIVRO RJ', 'RJ', 1, 2, null)",
                 "insert into gt (gtcod, gtdes, gtaliqefet, gtbenefredaliqsaida, gtaliqicms, "
                 "gtaliqicmsret, gtaliqiva, gtpercrbcicmsret, gtibsaliqmun, gtcbsaliq) values "
                 "(9901, 'TRIBUTADO', 18, 10, 18, 18, 40, 0, 0.1, 0.9) on conflict do nothing",
                 "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
                 "values (1, 'SP', 'SP', '10061000', 9901), (1, 'RJ', 'RJ', '10061000', 9901), "
                 "(1, 'SP', 'SP', '25010020', 9901)",
                 "insert into preco (precolpcod, precoprocod, precodisp, precoperccom, "
                 "precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, "
                 "precocadhorario, precoalthorario) values "
                 "(101, 900, 'S', 3, 20, 150, 140, 1, '2026-02-01 10:00', '2026-04-02 09:00'), "
                 "(102, 900, 'N', 3, 10, 150, 140, 0, '2026-02-01 10:00', null), "
                 "(201, 900, 'N', 2, 15, 90, 100, 0, '2025-12-01 10:00', null), "
                 "(101, 901, 'N', 2, 25, 50, 45, 0, '2026-02-01 10:00', null)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    TFormPreco &Tela() { return Abre(QStringLiteral("formpreco"), FormPreco); }

    // Ends on the first row, so a product chosen before the call is no longer current.
    static QList<int> Produtos(TFormPreco &f)
    {
        QList<int> r;
        for (f.QueryPro->First(); !f.QueryPro->Eof(); f.QueryPro->Next())
            r << f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
        f.QueryPro->First();
        return r;
    }

    // The books shown for the product (the price grid follows the products grid).
    static QList<int> Livros(TFormPreco &f, int produto)
    {
        // A product missing from the products query gives {-1}, which keeps it apart from a listed
        // product without price rows, whose list is empty.
        if (!f.QueryPro->Locate(QStringLiteral("procod"), Variant(produto)))
            return {QList<int>{-1}};
        QList<int> r;
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
            r << f.QueryPreco->FieldByName(QStringLiteral("lpcod")).AsInteger();
        f.QueryPreco->First();
        return r;
    }

    // The product comes first because the price rows follow it; in the other order the book would
    // be sought among another product's rows. On false the products cursor may already have moved.
    static bool VaiParaLivro(TFormPreco &f, int produto, int livro)
    {
        return f.QueryPro->Locate(QStringLiteral("procod"), Variant(produto)) &&
               f.QueryPreco->Locate(QStringLiteral("lpcod"), Variant(livro));
    }

    static TField &Campo(TFormPreco &f, const char *nome)
    {
        return f.QueryPreco->FieldByName(QString::fromLatin1(nome));
    }

    // Edits the current price row as the grid does.
    static void Muda(TFormPreco &f, const char *campo, const Variant &valor)
    {
        // The change lands on whichever price row is current, so call VaiParaLivro first. Pressing
        // the screen's save is a separate step, done by Grava.
        f.QueryPreco->Edit();
        Campo(f, campo).SetValue(valor);
        f.QueryPreco->Post();
    }

    // The confirmation is answered in advance, since the click handler does not return until the
    // question is closed.
    void Grava(TFormPreco &f)
    {
        Responde(QStringLiteral("Tem certeza que deseja gravar essa precificação?"), mrYes);
        f.tbGravarClick(f.tbGravar);
    }

    // The logged user becomes "ana" (password "Segredo1") for the commands that ask it.
    struct TUsuarioAna
    {
        // These initialisers run before the constructor's body, so they hold the session as it was
        // before the switch. The object has to outlive the commands that ask for the password.
        QString login = Sessao.Login;
        int usuario = Sessao.CodigoUsuario;
        TUsuarioAna()
        {
            // The person goes in before the user that refers to code 5100. The user is deleted and
            // inserted again so that its password is the known one whatever was there before.
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (5100, 'ANA') on "
                                      "conflict do nothing"));
            ExecutaSQL(QStringLiteral("delete from usu where usulogin = 'ana'"));
            ExecutaSQL(QStringLiteral("insert into usu (usulogin, ususenha, usufunparcod) values "
                                      "('ana', md5('Segredo1'), 5100)"));
            Sessao.Login = QStringLiteral("ana");
            Sessao.CodigoUsuario = 5100;
        }
        // Puts back the session but leaves the rows in par and usu, which the constructor copes
        // with the next time.
        ~TUsuarioAna()
        {
            Sessao.Login = login;
            Sessao.CodigoUsuario = usuario;
        }
    };

    // The password dialog answered with `senha`; a wrong one is told so.
    void RespondeSenha(const QString &mensagem, const QString &senha)
    {
        // The lambda copies mensagem and senha because it runs later, when the caller's strings
        // may be gone. It returns mrNone so that the dialog's result comes from the bbOk click and
        // not from this handler.
        dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [=](TForm &form) {
            auto &s = static_cast<TFormMensSenha &>(form);
            EXPECT_TRUE(s.Memo1->Text().contains(mensagem)) << s.Memo1->Text().toStdString();
            s.EditSenha->SetText(senha);
            s.Component<TBitBtn>(QStringLiteral("bbOk"))->Click();
            return mrNone;
        });
        // The extra message is queued after the dialog's answer, in the order the two appear.
        if (senha != QLatin1String("Segredo1"))
            Responde(QStringLiteral("Senha Incorreta!"), mrOk);
    }

    // A key pressed on a control as the user presses it (the screen previews it first).
    static void Tecla(QWidget *w, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        w->setFocus();
        QTest::keyClick(w, tecla, mod);
    }

    // The values of one field on the rows of the current product, in grid order.
    static QList<double> Valores(TFormPreco &f, const char *campo)
    {
        // The walk ends on the first row, so go back with VaiParaLivro before changing a
        // particular row.
        QList<double> r;
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
            r << Campo(f, campo).AsFloat();
        f.QueryPreco->First();
        return r;
    }

    // The same walk as Valores, for fields read as text, such as the S or N of precodisp.
    static QStringList Textos(TFormPreco &f, const char *campo)
    {
        QStringList r;
        for (f.QueryPreco->First(); !f.QueryPreco->Eof(); f.QueryPreco->Next())
            r << Campo(f, campo).AsString();
        f.QueryPreco->First();
        return r;
    }

    // Takes the first column whose name matches, case included. A missing column is recorded as a
    // failure, but the selection stays as it was and the test goes on.
    static void SelecionaColuna(TFormPreco &f, const char *campo)
    {
        for (int i = 0; i < f.DBGrid2->Columns().Count(); ++i)
            if (f.DBGrid2->Columns()[i]->FieldName() == QLatin1String(campo)) {
                f.DBGrid2->SetSelectedIndex(i);
                return;
            }
        ADD_FAILURE() << "no column " << campo;
    }

    // Reads the table and not the screen's query. concat_ws drops a null together with its
    // separator: for the seeded row of book 102 and rice, "precodisp, precoalthorario" gives just
    // N. The column list becomes part of the SQL text, while the two codes are bound.
    static QString Preco(int livro, int produto, const char *colunas)
    {
        return VarToStr(RetornaValorSQL(
            QStringLiteral("select concat_ws('|', ") + QString::fromLatin1(colunas) +
                QStringLiteral(") from preco where precolpcod = :0 and precoprocod = :1"),
            VarArrayOf({Variant(livro), Variant(produto)})));
    }
};
