// The holiday calendar and the holiday dialog, driven through their controls on this process's
// test database: what a month shows, and holidays added, changed and removed with the mouse.
#include "shell/FormCalendarioFeriado.h"
#include "core/controls/FramePainelMeses.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/DMFeriado.h"
#include "shell/Feriados.h"
#include "shell/FormFeriado.h"
#include "shell/FrameCalendario.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

QDate Dia(int dia, int mes, int ano)
{
    return QDate(ano, mes, dia);
}

const QString kMovelAlterar =
    QStringLiteral("Esse feriado é um feriado móvel e é calculado automaticamente pelo sistema. "
                   "Não é possível alterá-lo");

// How a day cell looks.
struct Aparencia
{
    QColor texto;
    QColor fundo;
    Qt::CursorShape cursor;
};

Aparencia AparenciaDe(const TPanel *painel)
{
    return {painel->palette().color(QPalette::Active, QPalette::WindowText),
            painel->palette().color(QPalette::Active, QPalette::Window), painel->cursor().shape()};
}

} // namespace

class FormCalendarioFeriadoTest : public FormsTest
{
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        TestDatabase::Conecta(dbvux());
        for (const char *sql : {"delete from feriados", "delete from feriadosmv",
                                "delete from conf where confempparcod between 5000 and 9999",
                                "delete from emp where empparcod between 5000 and 9999",
                                "delete from par where parcod between 5000 and 9999"})
            dbvux().Execute(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (form)
            form->Close();
        ProcessaLiberacoes();
        LimpaRegistroTelas();
        FormsTest::TearDown();
    }

    void InsereFeriado(const char *descricao, const char *fixo, const char *dia, const char *mes,
                       const char *ano = nullptr)
    {
        dbvux().Execute(QStringLiteral("insert into feriados (fer_desc, fer_fixo, fer_dia, "
                                       "fer_mes, fer_ano) values (:0, :1, :2, :3, :4)"),
                        VarArrayOf({Variant(descricao), Variant(fixo), Variant(dia), Variant(mes),
                                    ano ? Variant(ano) : Variant::Null()}));
    }

    void InsereEmpresa(int codigo, const char *trabalhaSabado)
    {
        dbvux().Execute(QStringLiteral("insert into par (parcod, pardes) values (:0, 'EMPRESA')"),
                        Variant(codigo));
        dbvux().Execute(QStringLiteral("insert into emp (empparcod) values (:0)"), Variant(codigo));
        dbvux().Execute(QStringLiteral("insert into conf (confempparcod, conf_trab_sabado) "
                                       "values (:0, :1)"),
                        VarArrayOf({Variant(codigo), Variant(trabalhaSabado)}));
    }

    // The users' holidays as "dia/mes/ano desc" (ano "-" for every year), ordered.
    QStringList FeriadosUsuario()
    {
        TQuery q(&dbvux());
        q.SQL().SetText(QStringLiteral(
            "select fer_dia || '/' || fer_mes || '/' || coalesce(fer_ano, '-') || ' ' || fer_desc "
            "from feriados where fer_fixo = 'S' order by fer_id"));
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.Fields(0).AsString();
        return linhas;
    }

    TFormCalendarioFeriado &Abre(const QDate &data)
    {
        form = CreateForm<TFormCalendarioFeriado>();
        form->Show();
        form->FrameCalendario1->Iniciar(data);
        return *form;
    }

    TFrameCalendario &Frame() { return *form->FrameCalendario1; }

    // Clicks the day's cell with the mouse.
    void ClicaDia(const QDate &data)
    {
        TInfoPainel *info = Frame().InfoData(data);
        ASSERT_NE(info, nullptr) << data.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(info->Painel, Qt::LeftButton);
    }

    // The days of the month shown that the calendar marks as holidays / shows as working days.
    QList<int> DiasMarcados(bool feriado)
    {
        QList<int> dias;
        const int mes = Frame().DataAtual().month();
        for (int linha = 0; linha < TFrameCalendario::kLinhas; ++linha) {
            for (int coluna = 1; coluna <= TFrameCalendario::kColunas; ++coluna) {
                const TInfoPainel &info = Frame().InfoPainel(linha, coluna);
                if (info.Data.month() != mes || info.Domingo)
                    continue;
                if (info.Feriado == feriado)
                    dias << info.Data.day();
            }
        }
        return dias;
    }

    // Answers the next message dialog with `resultado`, checking that its message is `texto`.
    void EsperaMensagem(const QString &texto, TModalResult resultado = mrOk)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("\r\n") + texto))
                << mens.DialogText().toStdString();
            return resultado;
        });
    }

    void EsperaDialogo(std::function<void(TFormFeriado &)> acao)
    {
        dialogs.AnswerForm(QStringLiteral("TFormFeriado"), [acao](TForm &f) {
            acao(static_cast<TFormFeriado &>(f));
            return mrNone;
        });
    }

    QPointer<TFormCalendarioFeriado> form;
};

TEST_F(FormCalendarioFeriadoTest, MonthShowsItsHolidaysAndWorkingDays)
{
    InsereFeriado("DIA DO TRABALHO", "S", "1", "5");        // every year
    InsereFeriado("PONTE DE 2024", "S", "20", "5", "2024"); // this year only
    InsereFeriado("PONTE DE 2023", "S", "22", "5", "2023"); // another year only
    InsereFeriado("DIA DAS MAES", "S", "2D", "5");          // second Sunday
    InsereFeriado("OUTRO MES", "S", "2", "6");              // same day number, June
    GeraFeriadosMoveis(dbvux(), 2024);                      // Corpus Christi on 30 May
    GeraFeriadosMoveis(dbvux(), 2023);                      // Corpus Christi on 8 June
    InsereEmpresa(5002, "S");

    TFormCalendarioFeriado &f = Abre(Dia(15, 5, 2024));
    EXPECT_EQ(f.Caption(), QStringLiteral("Manutenção de Feriados"));
    EXPECT_EQ(Frame().Panel1->Caption(), QStringLiteral("Maio de 2024"));
    EXPECT_EQ(Frame().LabelHoje->Caption(),
              QStringLiteral("Hoje: ") + Date().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(Frame().PanelDia(0, 1)->objectName(), QStringLiteral("PanelDia01"));
    EXPECT_EQ(Frame().PanelDia(5, 7)->objectName(), QStringLiteral("PanelDia57"));
    // 1 May 2024 is a Wednesday: the grid starts on Sunday 28 April.
    EXPECT_EQ(Frame().InfoPainel(0, 1).Data, Dia(28, 4, 2024));
    EXPECT_EQ(Frame().PanelDia(0, 4)->Caption(), QStringLiteral("1"));

    EXPECT_EQ(DiasMarcados(true), QList<int>({1, 20, 30}));
    EXPECT_EQ(f.MemoFeriados->Text(), QStringLiteral("1 - DIA DO TRABALHO\r\n20 - PONTE DE "
                                                     "2024\r\n30 - CORPUS CRISTI"));
    // The second Sunday is a Sunday like the others; the "2D" row marks no day 2.
    const TInfoPainel *maes = Frame().InfoData(Dia(12, 5, 2024));
    ASSERT_NE(maes, nullptr);
    EXPECT_TRUE(maes->Domingo);
    EXPECT_TRUE(DiaFeriado(dbvux(), Dia(12, 5, 2024)));
    EXPECT_FALSE(Frame().InfoData(Dia(2, 5, 2024))->Feriado);

    // The days shown as working days are the month's working days of a company that works on
    // Saturdays.
    EXPECT_EQ(DiasMarcados(false), DiasUteisMes(dbvux(), 5002, 2024, 5));

    // How each kind of cell looks.
    struct Caso
    {
        QDate data;
        QColor texto, fundo;
        Qt::CursorShape cursor;
    };
    const QColor janela = ColorToQColor(clWindow);
    const Caso casos[] = {
        {Dia(1, 5, 2024), ColorToQColor(clYellow), ColorToQColor(clNavy), Qt::PointingHandCursor},
        {Dia(2, 5, 2024), ColorToQColor(clBlack), janela, Qt::PointingHandCursor},
        {Dia(4, 5, 2024), ColorToQColor(clBlack), janela, Qt::PointingHandCursor}, // Saturday
        {Dia(12, 5, 2024), ColorToQColor(clSilver), janela, Qt::ArrowCursor},      // Sunday
        {Dia(30, 4, 2024), ColorToQColor(clSilver), janela, Qt::ArrowCursor},      // April
        {Dia(1, 6, 2024), ColorToQColor(clSilver), janela, Qt::ArrowCursor},       // June
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        const Aparencia a = AparenciaDe(Frame().InfoData(c.data)->Painel);
        EXPECT_EQ(a.texto, c.texto);
        EXPECT_EQ(a.fundo, c.fundo);
        EXPECT_EQ(a.cursor, c.cursor);
    }
    f.resize(f.sizeHint().expandedTo(f.size()));
    SalvaImagem(f, QStringLiteral("FormCalendarioFeriado.png"));

    // A year back with the picker: 2023's own holiday, not 2024's.
    Frame().FramePainelMeses1->sbAntAno->Click();
    EXPECT_EQ(Frame().Panel1->Caption(), QStringLiteral("Maio de 2023"));
    EXPECT_EQ(DiasMarcados(true), QList<int>({1, 22}));
    EXPECT_EQ(f.MemoFeriados->Text(), QStringLiteral("1 - DIA DO TRABALHO\r\n22 - PONTE DE 2023"));

    // June 2023: Corpus Christi of 2023 and the June holiday.
    Frame().FramePainelMeses1->sbProxMes->Click();
    EXPECT_EQ(Frame().Panel1->Caption(), QStringLiteral("Junho de 2023"));
    EXPECT_EQ(DiasMarcados(true), QList<int>({2, 8}));
}

TEST_F(FormCalendarioFeriadoTest, GridStartAndMonthChanges)
{
    Abre(Dia(10, 1, 2027));
    struct Caso
    {
        QDate data;
        QDate primeiraCelula;
    };
    const Caso casos[] = {
        {Dia(10, 1, 2027), Dia(27, 12, 2026)}, // 1 January is a Friday of ISO week 53 of 2026
        {Dia(1, 9, 2024), Dia(25, 8, 2024)},   // a month that starts on a Sunday
        {Dia(31, 3, 2024), Dia(25, 2, 2024)},  // starts on a Friday, 31 days: six rows
        {Dia(1, 2, 2021), Dia(31, 1, 2021)},   // starts on a Monday
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        Frame().MontaMes(c.data);
        EXPECT_EQ(Frame().InfoPainel(0, 1).Data, c.primeiraCelula);
        EXPECT_EQ(Frame().InfoPainel(5, 7).Data, c.primeiraCelula.addDays(41));
        const QDate ultimo(c.data.year(), c.data.month(), c.data.daysInMonth());
        EXPECT_NE(Frame().InfoData(ultimo), nullptr);
    }

    // On 31 October, the next month is November with the 30th as the current day.
    Frame().MontaMes(Dia(31, 10, 2024));
    Frame().FramePainelMeses1->sbProxMes->Click();
    EXPECT_EQ(Frame().DataAtual(), Dia(30, 11, 2024));
    EXPECT_EQ(Frame().Panel1->Caption(), QStringLiteral("Novembro de 2024"));
    Frame().FramePainelMeses1->BotaoMes(2)->Click();
    EXPECT_EQ(Frame().DataAtual(), Dia(29, 2, 2024));
}

TEST_F(FormCalendarioFeriadoTest, AddEditAndRemoveAHolidayWithTheMouse)
{
    Abre(Dia(1, 7, 2024));

    // A click on a day without a holiday: a new one, for every year.
    EsperaDialogo([](TFormFeriado &d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Feriados [v17.12.16.01]"));
        EXPECT_EQ(d.LabelData->Caption(), QStringLiteral("9/7"));
        EXPECT_TRUE(d.cbAno->Checked());
        EXPECT_FALSE(d.EditAno->Enabled());
        EXPECT_EQ(d.EditAno->Text(), QString());
        EXPECT_FALSE(d.bbRemover->Enabled());
        d.DBEditDescricao->SetText(QStringLiteral("REVOLUCAO CONSTITUCIONALISTA"));
        d.bbSalvar->Click();
    });
    ClicaDia(Dia(9, 7, 2024));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(FeriadosUsuario(), QStringList({"9/7/- REVOLUCAO CONSTITUCIONALISTA"}));
    EXPECT_EQ(DiasMarcados(true), QList<int>({9}));
    EXPECT_EQ(form->MemoFeriados->Text(), QStringLiteral("9 - REVOLUCAO CONSTITUCIONALISTA"));
    EXPECT_FALSE(form->DM()->QFeriado->UpdatesPending());

    // Again: it is edited; the year is typed (digits only) for this year alone.
    EsperaDialogo([](TFormFeriado &d) {
        EXPECT_EQ(d.DBEditDescricao->Text(), QStringLiteral("REVOLUCAO CONSTITUCIONALISTA"));
        EXPECT_TRUE(d.bbRemover->Enabled());
        d.cbAno->SetChecked(false);
        EXPECT_TRUE(d.EditAno->Enabled());
        EXPECT_EQ(d.EditAno->Text(), QString::number(Date().year()));
        d.EditAno->Clear();
        d.EditAno->SetFocus();
        TypeText(d.EditAno, QStringLiteral("2a0,24"));
        EXPECT_EQ(d.EditAno->Text(), QStringLiteral("2024"));
        d.DBEditDescricao->SetText(QStringLiteral("FERIADO ESTADUAL"));
        d.bbSalvar->Click();
    });
    ClicaDia(Dia(9, 7, 2024));
    EXPECT_EQ(FeriadosUsuario(), QStringList({"9/7/2024 FERIADO ESTADUAL"}));
    EXPECT_EQ(DiasMarcados(true), QList<int>({9}));
    Frame().FramePainelMeses1->sbProxAno->Click();
    EXPECT_EQ(DiasMarcados(true), QList<int>());
    Frame().FramePainelMeses1->sbAntAno->Click();

    // Ticking "Todos os anos" after unticking it saves it for every year again.
    EsperaDialogo([](TFormFeriado &d) {
        EXPECT_FALSE(d.cbAno->Checked());
        EXPECT_EQ(d.EditAno->Text(), QStringLiteral("2024"));
        d.cbAno->SetChecked(true);
        EXPECT_EQ(d.EditAno->Text(), QString());
        d.bbSalvar->Click();
    });
    ClicaDia(Dia(9, 7, 2024));
    EXPECT_EQ(FeriadosUsuario(), QStringList({"9/7/- FERIADO ESTADUAL"}));

    // Remove: "No" keeps the dialog, "Yes" removes the holiday.
    EsperaDialogo([this](TFormFeriado &d) {
        EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir o feriado \"FERIADO "
                                      "ESTADUAL\"?"),
                       mrNo);
        d.bbRemover->Click();
        EXPECT_EQ(d.Resultado, 2);
        EXPECT_EQ(d.ModalResult(), mrNone);
        EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir o feriado \"FERIADO "
                                      "ESTADUAL\"?"),
                       mrYes);
        d.bbRemover->Click();
        EXPECT_EQ(d.Resultado, 1);
    });
    ClicaDia(Dia(9, 7, 2024));
    EXPECT_EQ(FeriadosUsuario(), QStringList());
    EXPECT_EQ(DiasMarcados(true), QList<int>());
    EXPECT_EQ(form->MemoFeriados->Text(), QString());
    EXPECT_TRUE(form->DM()->QFeriado->Filtered());
    EXPECT_FALSE(form->DM()->QFeriado->UpdatesPending());
}

TEST_F(FormCalendarioFeriadoTest, CancelRefusalsAndDaysThatDoNotOpenTheDialog)
{
    GeraFeriadosMoveis(dbvux(), 2024);
    Abre(Dia(1, 5, 2024));
    TQuery &q = *form->DM()->QFeriado;

    // Cancel, Esc and a save without description leave nothing behind.
    EsperaDialogo([](TFormFeriado &d) {
        d.DBEditDescricao->SetText(QStringLiteral("DESISTIDO"));
        d.bbCancelar->Click();
    });
    ClicaDia(Dia(7, 5, 2024));
    EsperaDialogo([](TFormFeriado &d) {
        d.DBEditDescricao->SetText(QStringLiteral("DESISTIDO"));
        QTest::keyClick(d.DBEditDescricao, Qt::Key_Escape);
    });
    ClicaDia(Dia(7, 5, 2024));
    EsperaDialogo([this](TFormFeriado &d) {
        EsperaMensagem(QStringLiteral("Informe uma descrição para o feriado"));
        d.bbSalvar->Click();
        EXPECT_EQ(d.Resultado, 2);
    });
    ClicaDia(Dia(7, 5, 2024));
    EXPECT_EQ(FeriadosUsuario(), QStringList());
    EXPECT_EQ(q.State(), dsBrowse);
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(DiasMarcados(true), QList<int>({30}));

    // A movable feast is refused without the dialog.
    EsperaMensagem(kMovelAlterar);
    ClicaDia(Dia(30, 5, 2024));
    EXPECT_EQ(q.State(), dsBrowse);

    // Sundays and days of other months do nothing (an unexpected dialog would fail the test).
    ClicaDia(Dia(12, 5, 2024));
    ClicaDia(Dia(3, 6, 2024));
    EXPECT_EQ(dialogs.Records().size(), 5);
}

TEST_F(FormCalendarioFeriadoTest, OpenedFromTheMenuKeyOnTheSharedDataModule)
{
    TDMFeriado compartilhado(&dbvux());
    ASSERT_EQ(DMFeriado, &compartilhado);
    InsereFeriado("NATAL", "S", "25", "12");
    RegistrarTelasFeriado();
    const TAberturaTela abrir = AberturaTela(QStringLiteral("FormFeriados"));
    ASSERT_TRUE(bool(abrir));
    abrir();
    form = FormCalendarioFeriado;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DM(), &compartilhado);
    EXPECT_TRUE(compartilhado.QFeriado->Active());
    EXPECT_EQ(Frame().DataAtual(), Date());
    Frame().MontaMes(Dia(1, 12, 2030));
    EXPECT_EQ(DiasMarcados(true), QList<int>({25}));
    form->Close();
    ProcessaLiberacoes();
    EXPECT_FALSE(FormCalendarioFeriado);
    // The shared module is left unfiltered for its other users.
    EXPECT_FALSE(compartilhado.QFeriado->Filtered());
}

TEST_F(FormCalendarioFeriadoTest, SessionRoutinesUseTheCurrentCompany)
{
    InsereEmpresa(5001, "S");
    InsereFeriado("DIA DO TRABALHO", "S", "1", "5");
    DefineEmpresaSessao(5001);
    Sessao.TrabalhaSabado = false;
    EXPECT_EQ(DiasUteisMes(2024, 5).size(), 26);
    EXPECT_TRUE(Sessao.TrabalhaSabado);
    EXPECT_FALSE(DiaUtil(true, Dia(1, 5, 2024)));
    EXPECT_EQ(ProximoDiaUtil(true, Dia(1, 5, 2024)), Dia(2, 5, 2024));
    EXPECT_TRUE(DiaFeriado(Dia(1, 5, 2030)));
}
