/* The flood benchmark's floor: the least a client can do with the flood. It signs in as a guest over a plain
   WebSocket, takes a seat, and then only reads: 64 KiB at a time, sleeping 8 ms after a read that did not fill the
   buffer (as the client's network thread does), finding each frame's end and counting the messages. No JSON is
   read and nothing is logged. On the flood's last message it prints its CPU seconds since it sat down and its
   peak resident memory, as JSON, and ends.
     socket_floor HOST PORT */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netdb.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { kBuffer = 64 * 1024 };
static int fd = -1;
static int stage = 0; /* 0 handshake, 1 signing in, 2 taking a seat, 3 flooding */
static long messages = 0;
static double cpu_start = 0;

static double cpu_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void send_text(const char* text) {
    size_t n = strlen(text), h = 0;
    unsigned char frame[1024];
    if (n + 8 > sizeof frame)
        exit(3);
    frame[h++] = 0x81;
    if (n < 126) {
        frame[h++] = (unsigned char)(0x80 | n);
    } else {
        frame[h++] = 0x80 | 126;
        frame[h++] = (unsigned char)(n >> 8);
        frame[h++] = (unsigned char)n;
    }
    const unsigned char mask[4] = {0x37, 0xfa, 0x21, 0x3d};
    memcpy(frame + h, mask, 4);
    h += 4;
    for (size_t i = 0; i < n; ++i)
        frame[h + i] = (unsigned char)text[i] ^ mask[i % 4];
    if (write(fd, frame, h + n) != (ssize_t)(h + n))
        exit(3);
}

static void on_message(const char* p, size_t n) {
    char line[512];
    if (n == 1 && p[0] == '2') {
        send_text("3");
        return;
    }
    if (stage == 3) {
        ++messages;
        if (n < 48 && memmem(p, n, "FLOOD_END", 9)) {
            struct rusage u;
            getrusage(RUSAGE_SELF, &u);
            printf("{\"done\":true,\"n\":%ld,\"cpu\":%.6f,\"maxRSS\":%ld}\n", messages, cpu_now() - cpu_start,
                   u.ru_maxrss * 1024L);
            fflush(stdout);
            exit(0);
        }
        return;
    }
    if (stage == 0 && n >= 1 && p[0] == '0') {
        send_text("40");
    } else if (stage == 0 && n >= 2 && p[0] == '4' && p[1] == '0') {
        snprintf(line, sizeof line,
                 "42[\"req\",{\"en\":\"GSP\",\"data\":{\"sno\":\"bench-floor-%d\",\"det\":\"android\","
                 "\"ver\":\"0.1.0\",\"ult\":\"guest\"}}]",
                 (int)getpid());
        send_text(line);
        stage = 1;
    } else if (stage == 1 && memmem(p, n, "\"en\":\"GSP\"", 10)) {
        /* The account's id, the first member of "data" (the table list before it has ids of its own). */
        const char* at = memmem(p, n, "\"data\":{\"_id\":\"", 15);
        if (!at)
            exit(4);
        at += 15;
        const char* end = memchr(at, '"', n - (size_t)(at - p));
        if (!end || end - at > 64)
            exit(4);
        snprintf(line, sizeof line,
                 "42[\"req\",{\"en\":\"JT\",\"data\":{\"user_id\":\"%.*s\",\"tt\":\"DJ\",\"is_private\":0}}]",
                 (int)(end - at), at);
        send_text(line);
        printf("{\"id\":\"%.*s\"}\n", (int)(end - at), at);
        fflush(stdout);
        stage = 2;
    } else if (stage == 2 && memmem(p, n, "\"en\":\"JT\"", 9)) {
        stage = 3;
        cpu_start = cpu_now();
        messages = 0;
    }
}

/* Handles every whole frame in buf; returns the bytes used. */
static size_t frames(const unsigned char* buf, size_t len) {
    size_t at = 0;
    for (;;) {
        if (len - at < 2)
            return at;
        const unsigned char* f = buf + at;
        uint64_t n = f[1] & 0x7f;
        size_t h = 2;
        if (n == 126) {
            if (len - at < 4)
                return at;
            n = ((uint64_t)f[2] << 8) | f[3];
            h = 4;
        } else if (n == 127) {
            if (len - at < 10)
                return at;
            n = 0;
            for (int i = 0; i < 8; ++i)
                n = (n << 8) | f[2 + i];
            h = 10;
        }
        if (n > kBuffer)
            exit(5);
        if (len - at < h + n)
            return at;
        if ((f[0] & 0x0f) == 0x8)
            exit(stage == 3 ? 6 : 7);
        if ((f[0] & 0x0f) == 0x1)
            on_message((const char*)f + h, (size_t)n);
        at += h + (size_t)n;
    }
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    struct addrinfo hints = {0}, *ai = NULL;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(argv[1], argv[2], &hints, &ai) != 0 || !ai)
        return 1;
    fd = socket(ai->ai_family, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, ai->ai_addr, ai->ai_addrlen) != 0)
        return 1;
    freeaddrinfo(ai);
    char req[512];
    snprintf(req, sizeof req,
             "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: %s:%s\r\nUpgrade: websocket\r\n"
             "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
             argv[1], argv[2]);
    if (write(fd, req, strlen(req)) != (ssize_t)strlen(req))
        return 1;
    static unsigned char buf[2 * kBuffer];
    size_t len = 0;
    int upgraded = 0;
    const struct timespec pause = {0, 8 * 1000 * 1000};
    for (;;) {
        const ssize_t got = read(fd, buf + len, kBuffer);
        if (got <= 0)
            return 1;
        len += (size_t)got;
        if (!upgraded) {
            unsigned char* end = memmem(buf, len, "\r\n\r\n", 4);
            if (!end)
                continue;
            if (memcmp(buf, "HTTP/1.1 101", 12) != 0)
                return 1;
            const size_t head = (size_t)(end + 4 - buf);
            memmove(buf, buf + head, len - head);
            len -= head;
            upgraded = 1;
        }
        const size_t used = frames(buf, len);
        memmove(buf, buf + used, len - used);
        len -= used;
        if (got < kBuffer)
            nanosleep(&pause, NULL);
    }
}
