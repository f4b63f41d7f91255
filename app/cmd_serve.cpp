// `deckhand serve`: the local peers on loopback. Serves the update tree (a folder of static
// files), the game-center service, the card-mode WebSocket server (on the game center's
// database), the crash-report endpoint and the admin page until the process is interrupted or
// terminated.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "app/Command.h"
#include "app/GameCenter.h"
#include "app/Installation.h"
#include "core/Settings.h"
#include "devserver/admin/AdminPage.h"
#include "devserver/crash/CrashReportStore.h"

namespace dh::app {
namespace {
namespace fs = std::filesystem;

// Parses the options, then builds the server in a fixed order: TLS, crash reports, game center,
// card mode, admin page, static folder, listening socket. A step that fails prints or returns
// before the next one starts and gives exit code 1; a parse error gives the code CLI11 chooses.
// Once listening, the call blocks until a stop signal and returns 0.
int RunServe(std::vector<std::string> args) {
    CLI::App cli{"Serve the update tree and the game-center service over HTTP on loopback",
                 "deckhand serve"};
    std::string root;
    std::string host = "127.0.0.1";
    int port = 0;
    bool noGameCenter = false;
    GameCenterArgs gc;
    // Set before the options are declared, because capture_default_str copies the value at that
    // moment into the help text. Parsing then replaces it only when --gamecenter-db is given.
    gc.database = (UserDataFolder() / "gamecenter.sqlite3").string();
    cli.add_option("--root", root, "folder to serve")->required()->check(CLI::ExistingDirectory);
    cli.add_option("--port", port, "port to listen on (0 picks a free one)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--host", host, "address to listen on");
    // One value per occurrence, all of them kept: --gamecenter /a/ --gamecenter /b/ gives two
    // prefixes. Without expected(1) a vector option would also swallow the words that follow it.
    // "user" is appended to the prefix as it stands, so /a/ is announced as /a/user and /a as
    // /auser.
    cli.add_option("--gamecenter", gc.prefixes,
                   "URL prefix under which the game-center service answers POST <prefix>user "
                   "(repeatable; default: "
                   "the paths of the settings' appProfiles.*.Url, else /)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_flag("--no-gamecenter", noGameCenter,
                 "serve the update tree only (no game center, no card mode)");
    std::string crashReports = (UserDataFolder() / "crash-uploads").string();
    cli.add_option("--crash-reports", crashReports,
                   "folder of the crash reports received (POST to the path of the setting "
                   "crashReporterUrl)")
        ->capture_default_str();
    cli.add_flag("--test-keys", gc.testKeys,
                 "read the request keys with the test key (setting testKey) of test builds instead "
                 "of the release key");
    cli.add_option("--gamecenter-db", gc.database,
                   "the game-center service's SQLite file (created when missing)")
        ->capture_default_str();
    cli.add_option("--tables", gc.tables,
                   "folder with PurchaseShop.csv and GameItem.csv: prices and goods")
        ->capture_default_str()
        ->check(CLI::ExistingDirectory);
    // The file check runs on a value given on the command line; the default shown in the help is
    // not tested by the parser.
    cli.add_option("--card-ids", gc.cardModeIds,
                   "the card mode's message-id table (CardMode/message_ids.csv)")
        ->capture_default_str()
        ->check(CLI::ExistingFile);
    std::string tlsCert, tlsKey;
    auto* certOption =
        cli.add_option("--tls-cert", tlsCert,
                       "speak TLS only (https://, wss://) with this PEM certificate chain")
            ->check(CLI::ExistingFile);
    auto* keyOption = cli.add_option("--tls-key", tlsKey, "the PEM private key of --tls-cert")
                          ->check(CLI::ExistingFile);
    // Each option requires the other, so a certificate without a key, or a key without a
    // certificate, is already a parse error. Testing tlsCert alone is therefore enough further
    // down.
    certOption->needs(keyOption);
    keyOption->needs(certOption);
    cli.add_option("--candy", gc.candy, "candy (item 1) of a new account")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    cli.footer(
        "The game-center service keeps accounts, sessions, items and orders in its SQLite file; "
        "the SDK "
        "stand-in's signatures are checked with the setting sdkSharedKey (--set "
        "sdkSharedKey=...). The admin page (/admin) answers loopback clients only and read only, "
        "unless the setting adminToken is set: then its data and actions need that token.");
    // CLI11 takes a vector of arguments from the back, so the first argument has to stand last.
    std::reverse(args.begin(), args.end());
    try {
        cli.parse(args);
    } catch (const CLI::ParseError& e) {
        // --help arrives here too: exit() prints the help and returns 0, while for a real error it
        // prints the message and returns a nonzero code.
        return cli.exit(e);
    }

    // Block the stop signals before the server starts its threads, so that they inherit the
    // mask and this thread alone receives them in sigwait.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A signal that arrives during the set-up below stays pending instead of ending the process;
    // sigwait then picks it up at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::ShopCatalog catalog;  // outlives the server, whose routes read it
    devserver::DevServer server;
    if (!tlsCert.empty() && !server.UseTls(tlsCert, tlsKey)) {
        std::fprintf(stderr, "deckhand serve: cannot speak TLS with %s and %s\n", tlsCert.c_str(),
                     tlsKey.c_str());
        return 1;
    }
    // Mounted before the folder, which would answer its GET.
    devserver::CrashReportStore crashStore(crashReports);
    const std::string crashPath =
        devserver::CrashUploadPath(Settings::Instance().GetString("crashReporterUrl"));
    crashStore.Mount(server.Routes(), crashPath);
    std::shared_ptr<devserver::GameCenterService> service;
    // The assignment sits inside the condition: with --no-gamecenter it is skipped and service
    // stays null, which is no error. A null result from MountGameCenter ends the command.
    if (!noGameCenter && !(service = MountGameCenter("deckhand serve", server, gc, catalog)))
        return 1;
    std::shared_ptr<devserver::CardModeServer> cardMode;
    // Card mode works on the service, so it is mounted only when there is one; otherwise cardMode
    // stays null.
    if (service && !(cardMode = MountCardMode("deckhand serve", server, gc, service))) return 1;
    // service and cardMode may both be null here, after --no-gamecenter. The crash store is passed
    // by address and must outlive the page's use of it. The triple starts with item 1, the candy,
    // and the amount a new account gets.
    devserver::AdminSources admin{service, {{1, gc.candy, 0}}, cardMode, &crashStore, root, {}};
    admin.token = Settings::Instance().GetString("adminToken");
    devserver::MountAdminPage(server.Routes(), std::move(admin));
    server.ServeFolder("/", root);  // after the pages above, whose GETs it would answer
    // With port 0 the system chooses the port, so the addresses printed below use bound, not port.
    // A negative result means that listening failed.
    const int bound = server.Start(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "deckhand serve: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    const char* http = server.Tls() ? "https" : "http";
    std::printf("serving %s on %s://%s:%d/\n", root.c_str(), http, host.c_str(), bound);
    if (service)
        for (const std::string& prefix : gc.prefixes)
            std::printf("game center on %s://%s:%d%suser\n", http, host.c_str(), bound,
                        prefix.c_str());
    if (service)
        std::printf("card mode on %s://%s:%d/cardmode\n", server.Tls() ? "wss" : "ws", host.c_str(),
                    bound);
    std::printf("crash reports on %s://%s:%d%s\n", http, host.c_str(), bound, crashPath.c_str());
    std::printf("admin page on %s://%s:%d/admin\n", http, host.c_str(), bound);
    // Into a pipe or file stdout is fully buffered, and the process now sleeps in sigwait: without
    // the flush, a program waiting for these lines to learn the port would not see them.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    // Stopped explicitly while the crash store, service and card mode still exist: they are
    // declared after the server and so are destroyed before it.
    server.Stop();
    return 0;
}

const CommandRegistration registration{
    {"serve",
     "serve the update tree and the game-center service on loopback (--root DIR [--port N])",
     RunServe}};

}  // namespace
}  // namespace dh::app
