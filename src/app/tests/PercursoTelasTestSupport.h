#pragma once

// The screen walks of the whole program: every form key and classic-menu item the program
// registers, opened as the support login (every right) on the demonstration company, with the
// main form up as the program has it, in child processes of the test program (a few batches at a
// time, each on its own copy of the demo database), so a crash or a hang ends only its batch: the
// parent names the key that was running and starts the rest of the batch again. What a key
// opened is closed again; a crash, a key that runs past its time, an exception escaping, an
// English exception text or a statement's text shown to the user fails the key, by name. A walk
// may act on the screens a key opened before they close (PercursoTelasLote::AgeNasTelas).
#include "app/RegistroSubsistemas.h"
#include "app/tests/TelasAbertasTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/ConexaoDados.h"
#include "shell/DMComp.h"
#include "shell/FormPrincipal.h"
#include "shell/Inicializacao.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace percurso_telas {

// What the parent and its children say to each other: the keys of a batch ("chave:…" a form key,
// "item:…" a classic-menu item), the broken keys of the self-test, and the lines a child writes
// on its standard output.
inline const char *const VarLote = "ORV_PERCURSO_LOTE";
inline const char *const VarQuebradas = "ORV_PERCURSO_QUEBRADAS";
inline const QByteArray Inicio = "#PERCURSO INICIO\t";
inline const QByteArray Fim = "#PERCURSO FIM\t";

// The outcome of one key.
struct Resultado
{
    QString Id;
    QString Estado; // "aberta", "recusada", "falha"
    QString Detalhe;
};

// ---------------------------------------------------------------------------------------------
// What a user must never read: a statement's text or an English exception text.

inline QString DefeitoDoTexto(const QString &texto)
{
    static const QRegularExpression sql(
        QStringLiteral(R"(\bselect\b[\s\S]*\bfrom\b|\binsert\s+into\b|\bupdate\s+\w+\s+set\b|)"
                       R"(\bdelete\s+from\b|\bSQLSTATE\b|\bERROR:|\bLINE \d+:)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ingles(
        QStringLiteral(R"(\b(the|is|not|of|and|to|with|cannot|failed|error|invalid|unknown|)"
                       R"(found|does|exists?|field|value|column|relation|null|range|index|list|)"
                       R"(bounds|unexpected|exception|violation|violates|syntax|denied|)"
                       R"(duplicate|key|out|std|bad_alloc|terminate|called|operator)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (sql.match(texto).hasMatch())
        return QStringLiteral("texto de SQL mostrado");
    const QRegularExpressionMatch m = ingles.match(texto);
    if (m.hasMatch())
        return QStringLiteral("texto em inglês mostrado (\"%1\")").arg(m.captured(1));
    return {};
}

// ---------------------------------------------------------------------------------------------
// The child: opens its batch's keys one by one.

// Answers every dialog as a user who only looks would (no, cancel, OK; nothing typed, no file
// chosen) and keeps what was shown.
class TRespostasPercurso : public IDialogs
{
public:
    TRespostasPercurso() { anterior_ = InstallDialogs(this); }
    ~TRespostasPercurso() override { InstallDialogs(anterior_); }
    TRespostasPercurso(const TRespostasPercurso &) = delete;
    TRespostasPercurso &operator=(const TRespostasPercurso &) = delete;

    void Limpa()
    {
        Textos.clear();
        Modais.clear();
        Falhas.clear();
    }

    QStringList Textos; // every text shown
    QStringList Modais; // the classes of the modal forms shown (messages left out)
    QStringList Falhas; // modal forms that would not close

    TModalResult MessageDlg(const QString &text, const QString &, TMsgDlgType,
                            TMsgDlgButtons buttons, TMsgDlgBtn) override
    {
        Textos << text;
        for (TMsgDlgBtn b : {mbNo, mbCancel, mbOK, mbClose, mbAbort, mbIgnore, mbYes})
            if (buttons.testFlag(b))
                return ModalResultOf(b);
        return mrCancel;
    }
    bool InputQuery(const QString &caption, const QString &prompt, QString &) override
    {
        Textos << caption + QLatin1Char(' ') + prompt;
        return false;
    }
    bool OpenFile(const TFileDialogRequest &, QStringList &) override { return false; }
    bool SaveFile(const TFileDialogRequest &, QString &) override { return false; }
    bool SelectFolder(const QString &, QString &) override { return false; }
    TModalResult ExecuteModal(TForm &form) override
    {
        form.DoCreate();
        const QString classe = form.ClassName();
        Textos << form.DialogText();
        if (classe != QLatin1String("TFormMens"))
            Modais << classe;
        form.BeginModalState();
        QCoreApplication::processEvents();
        if (form.ModalResult() == mrNone)
            form.SetModalResult(Resposta(form));
        const TModalResult resultado = form.ModalResult();
        if (!form.EndModalState())
            Falhas << QStringLiteral("o formulário %1 não fechou").arg(classe);
        return resultado;
    }

private:
    // A message answered as MessageDlg is (no, cancel, OK: a question to save before leaving
    // leaves without saving); any other form cancelled.
    static TModalResult Resposta(TForm &form)
    {
        auto *mens = qobject_cast<TFormMens *>(&form);
        if (!mens)
            return mrCancel;
        if (mens->bbNao->isVisibleTo(mens))
            return mrNo;
        if (mens->bbCancel->isVisibleTo(mens))
            return mrCancel;
        return mrOk;
    }

    IDialogs *anterior_ = nullptr;
};

inline void ProcessaEventos()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The broken keys of the self-test: a crash, a hang, an English exception text and a
// statement's text.
inline void RegistraChavesQuebradas()
{
    static QPointer<TForm> nenhuma;
    const auto registra = [](const char *chave, std::function<void()> abrir) {
        RegistroTelasInterno::RegistraAbertura(QString::fromLatin1(chave), std::move(abrir),
                                               std::type_index(typeid(void)));
    };
    registra("percursoqueda", [] { std::raise(SIGSEGV); });
    registra("percursotrava", [] {
        for (;;)
            QThread::msleep(100);
    });
    registra("percursoingles",
             [] { throw Exception(QStringLiteral("List index out of bounds (3)")); });
    registra("percursosql", [] {
        ShowMessage(QStringLiteral("Não foi possível abrir a tela: select xptocod from xpto "
                                   "where xptoempparcod = 1"));
    });
}

inline void Escreve(const QByteArray &linha)
{
    std::fwrite(linha.constData(), 1, size_t(linha.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline QByteArray Limpo(const QString &texto)
{
    return texto.simplified().replace(QLatin1Char('\t'), QLatin1Char(' ')).toUtf8();
}

class PercursoTelasLote : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every dialog from here on is answered: the start-up shows none.
        respostas_ = std::make_unique<TRespostasPercurso>();
        qputenv("ORVALEK_HOME", pasta_.path().toUtf8());
        TRegistry::SetStoreFileName(pasta_.filePath(QStringLiteral("registry.ini")));
        QFile aliases(pasta_.filePath(QStringLiteral("aliases.ini")));
        ASSERT_TRUE(aliases.open(QIODevice::WriteOnly | QIODevice::Text));
        aliases.write(QStringLiteral("[Orvalek]\nDatabase=%1\nServername=%2\nUID=%3\n"
                                     "Password=percurso\nPort=%4\n")
                          .arg(QString::fromUtf8(TestDatabase::DatabaseName()),
                               qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGUSER"),
                               qEnvironmentVariable("PGPORT", QStringLiteral("5432")))
                          .toUtf8());
        aliases.close();
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        // The support login in the demo company, as a login leaves the session.
        ReiniciaSessao();
        Sessao.Login = LoginSuporte;
        Sessao.CodigoUsuario = 100;
        DefineEmpresaSessao(1);
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));

        LimpaRegistroTelas();
        RegistraSubsistemas();
        if (qEnvironmentVariableIsSet(VarQuebradas))
            RegistraChavesQuebradas();
        modulos_ = std::make_unique<QObject>();
        new TDMComp({}, modulos_.get());
        CriaDataModulesIniciais(modulos_.get());
        // Companion programs are found as the program finds them (the NF-e sender when it was
        // built beside this program; the others do not come with this build, so their entries
        // say so) and never started; links are recorded.
        DefineLancadorModulos(
            {[](const QString &) { return false; },
             [this](const QString &exe) {
                 externos_ << exe;
                 return QFileInfo(CaminhoModulo(exe)).isFile();
             },
             [](const QString &exe) { return QFileInfo(CaminhoModulo(exe)).isFile(); }});
        SetProgramStarter([this](const QString &programa, const QStringList &, const QString &) {
            externos_ << programa;
            return QFileInfo(programa).isFile();
        });
        SetUrlOpener([this](const QUrl &url) {
            externos_ << url.toString();
            return true;
        });
        CriaPrincipal();
        ProcessaEventos();
        EXPECT_TRUE(respostas_->Textos.isEmpty())
            << "the start-up showed: " << respostas_->Textos.join(u'\n').toStdString();
    }

    void CriaPrincipal()
    {
        Application().ResetTerminated();
        principal_ = CreateForm<TFormPrincipal>();
        Application().SetMainForm(principal_);
        principal_->Show();
    }

    // Opens one key, closes what it opened and tells how it went.
    Resultado Percorre(const QString &id)
    {
        Resultado r{id, QStringLiteral("falha"), {}};
        const bool item = id.startsWith(QLatin1String("item:"));
        const QString nome = id.mid(id.indexOf(QLatin1Char(':')) + 1);
        const QSet<TForm *> antes = TelasVisiveis();
        externos_.clear();
        QStringList falhas;
        TResultadoAbertura resultado = TResultadoAbertura::NaoEncontrada;
        TRespostasPercurso &respostas = *respostas_;
        respostas.Limpa();
        // As the menu's click does: an exception that escapes reaches the application's
        // handler, which shows it.
        try {
            resultado = item ? ExecutaItemMenuClassico(nome) : AbreChaveMenu(nome);
            ProcessaEventos();
        } catch (const Exception &e) {
            falhas << QStringLiteral("exceção ao abrir: ") + e.Message();
            Application().HandleException(nullptr);
        } catch (const std::exception &e) {
            falhas << QStringLiteral("exceção ao abrir: ") + QString::fromUtf8(e.what());
            Application().HandleException(nullptr);
        }
        const QStringList textosAbertura = respostas.Textos;

        QList<QPointer<TForm>> novas;
        for (TForm *form : TelasVisiveis())
            if (!antes.contains(form))
                novas << form;
        const bool principalFechado = !principal_ || !principal_->isVisible();
        QStringList abertas;
        for (const QPointer<TForm> &form : novas)
            abertas << form->ClassName();
        abertas << respostas.Modais;
        const QString nota = principalFechado ? QString() : AgeNasTelas(novas, falhas);

        // Closed as the user closes them; one that stays is a fault.
        for (const QPointer<TForm> &form : novas) {
            if (!form)
                continue;
            try {
                form->Close();
                ProcessaEventos();
            } catch (const Exception &e) {
                falhas << QStringLiteral("exceção ao fechar: ") + e.Message();
            }
            if (form && form->isVisible()) {
                falhas << QStringLiteral("%1 não fechou").arg(form->ClassName());
                delete form.data();
            }
        }
        ProcessaEventos();
        LiberaListaForms(ListaFormsAbertos);
        falhas << respostas.Falhas;
        if (dbvux().InTransaction()) {
            falhas << QStringLiteral("deixou uma transação aberta");
            dbvux().Rollback();
        }
        for (const QString &texto : respostas.Textos)
            if (const QString defeito = DefeitoDoTexto(texto); !defeito.isEmpty())
                falhas << defeito + QStringLiteral(": ") + texto.simplified().left(200);
        if (principalFechado) {
            delete principal_.data();
            CriaPrincipal();
        }

        const QString mostrado =
            textosAbertura.isEmpty() ? QString() : textosAbertura.last().simplified();
        switch (resultado) {
        case TResultadoAbertura::Aberta:
            if (abertas.isEmpty() && externos_.isEmpty() && !principalFechado)
                falhas << QStringLiteral("disse que abriu e nada abriu");
            if (mostrado.contains(MensagemTelaIndisponivel))
                falhas << QStringLiteral("disse que abriu e que não está disponível");
            r.Detalhe = abertas.isEmpty() ? (principalFechado ? QStringLiteral("fechou o programa")
                                                              : externos_.join(u','))
                                          : abertas.join(u',');
            if (!nota.isEmpty())
                r.Detalhe += QStringLiteral(" (") + nota + u')';
            r.Estado = QStringLiteral("aberta");
            break;
        case TResultadoAbertura::Indisponivel:
            if (mostrado.isEmpty())
                falhas << QStringLiteral("recusou sem dizer por quê");
            if (!abertas.isEmpty())
                falhas << QStringLiteral("recusou e abriu ") + abertas.join(u',');
            r.Detalhe = mostrado;
            r.Estado = QStringLiteral("recusada");
            break;
        case TResultadoAbertura::NaoEncontrada:
            if (falhas.isEmpty())
                falhas << QStringLiteral("não encontrada");
            break;
        }
        if (!falhas.isEmpty()) {
            r.Estado = QStringLiteral("falha");
            r.Detalhe = falhas.join(QStringLiteral("; "));
        }
        return r;
    }

    // The child's batch (ORV_PERCURSO_LOTE): each key walked, with a line when it begins and
    // one with its outcome.
    void RodaLote()
    {
        const QStringList ids = qEnvironmentVariable(VarLote).split(u',', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            Escreve(Inicio + id.toUtf8());
            const Resultado r = Percorre(id);
            Escreve(Fim + id.toUtf8() + '\t' + r.Estado.toUtf8() + '\t' + Limpo(r.Detalhe));
        }
    }

    // What a walk does with the screens a key opened, before they are closed (nothing here);
    // what it finds wrong goes to `falhas`, and the texts shown meanwhile are checked as the
    // opening's. What it returns is added to the outcome of a key that opened.
    virtual QString AgeNasTelas(const QList<QPointer<TForm>> &, QStringList &) { return {}; }

    void TearDown() override
    {
        for (TForm *form : TelasVisiveis())
            if (form != principal_)
                delete form;
        delete principal_.data();
        ProcessaEventos();
        LiberaListaForms(ListaFormsAbertos);
        modulos_.reset();
        DefineLancadorModulos({});
        SetProgramStarter({});
        SetUrlOpener({});
        LimpaRegistroTelas();
        respostas_.reset();
    }

    std::unique_ptr<TRespostasPercurso> respostas_;
    QTemporaryDir pasta_;
    std::unique_ptr<QObject> modulos_;
    QPointer<TFormPrincipal> principal_;
    QStringList externos_;
};

// ---------------------------------------------------------------------------------------------
// The parent: batches of keys in child processes.

struct Filho
{
    std::unique_ptr<QProcess> processo;
    QStringList ids;     // the batch, in order
    int feitos = 0;      // keys with their outcome
    QString emCurso;     // the key begun and not finished
    QElapsedTimer desde; // since the last line
    QByteArray saida;    // standard output not yet read as lines
    QByteArray erros;    // the tail of standard error
    qint64 pid = 0;
};

// The database a dead child left behind.
inline void ApagaBancoDoFilho(qint64 pid)
{
    PGconn *c = PQconnectdb("dbname=postgres");
    if (PQstatus(c) == CONNECTION_OK)
        PQclear(PQexec(c, QByteArray("DROP DATABASE IF EXISTS orvalek_t_" +
                                     QByteArray::number(pid) + " WITH (FORCE)")
                              .constData()));
    PQfinish(c);
}

inline QString UltimasLinhas(const QByteArray &texto, int n)
{
    QStringList linhas = QString::fromUtf8(texto).split(u'\n', Qt::SkipEmptyParts);
    if (linhas.size() > n)
        linhas = linhas.mid(linhas.size() - n);
    return linhas.join(QStringLiteral(" | "));
}

struct OpcoesPercurso
{
    int paralelos = 2;
    int limiteChave = 60;    // seconds a key may take
    int limitePreparo = 120; // seconds a child may take before its first key
    bool quebradas = false;  // register the broken keys of the self-test
    int tamanhoLote = 0;     // 0: the keys split evenly among the children
    // The disabled test each child runs on its batch.
    QString lote = QStringLiteral("PercursoTelasLote.DISABLED_Lote");
};

// Opens every key in child processes and returns one outcome per key, in the keys' order.
inline QList<Resultado> PercorreEmFilhos(const QStringList &ids, const OpcoesPercurso &opcoes)
{
    // Every child copies the demo database of this process: nobody may be connected to it.
    TestDatabase::CarregaDemo();
    const QByteArray modelo = TestDatabase::DatabaseName();

    QList<QStringList> pendentes;
    const int tamanho = opcoes.tamanhoLote > 0
                            ? opcoes.tamanhoLote
                            : int((ids.size() + opcoes.paralelos - 1) / opcoes.paralelos);
    for (int i = 0; i < ids.size(); i += tamanho)
        pendentes << ids.mid(i, tamanho);

    QHash<QString, Resultado> resultados;
    std::vector<std::unique_ptr<Filho>> filhos;
    // The children's temporary files go under a folder of this process: a child that ends without
    // running its destructors (killed, or a key that quits the program) leaves nothing in /tmp.
    QTemporaryDir temporarios;
    const auto inicia = [&](const QStringList &lote) {
        auto f = std::make_unique<Filho>();
        f->ids = lote;
        f->processo = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVALEK_TEST_TEMPLATE"), QString::fromUtf8(modelo));
        env.insert(QString::fromLatin1(VarLote), lote.join(u','));
        if (temporarios.isValid())
            env.insert(QStringLiteral("TMPDIR"), temporarios.path());
        if (opcoes.quebradas)
            env.insert(QString::fromLatin1(VarQuebradas), QStringLiteral("1"));
        else
            env.remove(QString::fromLatin1(VarQuebradas));
        f->processo->setProcessEnvironment(env);
        f->processo->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_also_run_disabled_tests"),
                            QStringLiteral("--gtest_filter=") + opcoes.lote});
        f->processo->waitForStarted();
        f->pid = f->processo->processId();
        f->desde.start();
        filhos.push_back(std::move(f));
    };
    const auto anota = [&](const QString &id, const QString &estado, const QString &detalhe) {
        resultados.insert(id, Resultado{id, estado, detalhe});
    };
    // Reads the child's complete lines.
    const auto le = [&](Filho &f) {
        f.erros += f.processo->readAllStandardError();
        if (f.erros.size() > 8000)
            f.erros = f.erros.right(8000);
        f.saida += f.processo->readAllStandardOutput();
        qsizetype fimLinha;
        while ((fimLinha = f.saida.indexOf('\n')) >= 0) {
            const QByteArray linha = f.saida.left(fimLinha);
            f.saida.remove(0, fimLinha + 1);
            if (linha.startsWith(Inicio)) {
                f.emCurso = QString::fromUtf8(linha.mid(Inicio.size()));
                f.desde.restart();
            } else if (linha.startsWith(Fim)) {
                const QList<QByteArray> partes = linha.mid(Fim.size()).split('\t');
                anota(QString::fromUtf8(partes.value(0)), QString::fromUtf8(partes.value(1)),
                      QString::fromUtf8(partes.value(2)));
                f.emCurso.clear();
                ++f.feitos;
                f.desde.restart();
            }
        }
    };
    // A child that died or was killed: its key fails, the rest of its batch starts again.
    const auto falhaFilho = [&](Filho &f, const QString &motivo) {
        ApagaBancoDoFilho(f.pid);
        if (f.emCurso.isEmpty() && f.feitos == 0) {
            for (const QString &id : f.ids)
                anota(id, QStringLiteral("falha"),
                      QStringLiteral("o processo do lote não chegou à primeira chave (%1): %2")
                          .arg(motivo, UltimasLinhas(f.erros, 15)));
            return;
        }
        if (f.emCurso.isEmpty()) {
            // Every key of the batch had its outcome: the fault came after them.
            if (f.feitos < f.ids.size())
                pendentes.prepend(f.ids.mid(f.feitos));
            else
                anota(f.ids.last(), QStringLiteral("falha"),
                      QStringLiteral("o processo caiu ao terminar (%1): %2")
                          .arg(motivo, UltimasLinhas(f.erros, 15)));
            return;
        }
        anota(f.emCurso, QStringLiteral("falha"),
              QStringLiteral("%1: %2").arg(motivo, UltimasLinhas(f.erros, 15)));
        const qsizetype pos = f.ids.indexOf(f.emCurso);
        if (pos >= 0 && pos + 1 < f.ids.size())
            pendentes.prepend(f.ids.mid(pos + 1));
    };

    while (!pendentes.isEmpty() || !filhos.empty()) {
        while (!pendentes.isEmpty() && int(filhos.size()) < opcoes.paralelos)
            inicia(pendentes.takeFirst());
        for (size_t i = 0; i < filhos.size();) {
            Filho &f = *filhos[i];
            f.processo->waitForReadyRead(filhos.size() > 1 ? 20 : 100);
            le(f);
            bool terminou = f.processo->state() == QProcess::NotRunning;
            if (!terminou) {
                const int limite = f.emCurso.isEmpty() && f.feitos == 0 ? opcoes.limitePreparo
                                                                        : opcoes.limiteChave;
                if (f.desde.elapsed() > qint64(limite) * 1000) {
                    f.processo->kill();
                    f.processo->waitForFinished(5000);
                    le(f);
                    falhaFilho(f, QStringLiteral("tempo esgotado (mais de %1 s)").arg(limite));
                    filhos.erase(filhos.begin() + i);
                    continue;
                }
            }
            if (terminou) {
                le(f);
                const bool normal =
                    f.processo->exitStatus() == QProcess::NormalExit && f.processo->exitCode() == 0;
                if (!normal || f.feitos < f.ids.size())
                    falhaFilho(f, f.processo->exitStatus() == QProcess::CrashExit
                                      ? QStringLiteral("queda do processo")
                                      : QStringLiteral("o processo terminou com o código %1")
                                            .arg(f.processo->exitCode()));
                filhos.erase(filhos.begin() + i);
                continue;
            }
            ++i;
        }
    }

    QList<Resultado> lista;
    for (const QString &id : ids)
        lista << resultados.value(
            id, Resultado{id, QStringLiteral("falha"), QStringLiteral("sem resultado")});
    return lista;
}

// Every key and item the program registers, read from the registries.
inline QStringList ChavesRegistradas()
{
    LimpaRegistroTelas();
    RegistraSubsistemas();
    QStringList chaves = ChavesMenu();
    for (const QString &chave : ChavesTelasRegistradas())
        if (!chaves.contains(chave))
            chaves << chave;
    QStringList ids;
    for (const QString &chave : chaves)
        ids << QStringLiteral("chave:") + chave;
    for (const QString &item : ItensMenuClassicoComHandler())
        ids << QStringLiteral("item:") + item;
    LimpaRegistroTelas();
    return ids;
}

inline int Paralelos()
{
    return qBound(1, QThread::idealThreadCount() / 2, 4);
}

} // namespace percurso_telas
