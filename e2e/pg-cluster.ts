// A throw-away PostgreSQL cluster for the fleet's end-to-end test, as the backend's fleet suite
// makes one: initdb in a temporary folder, a Unix socket there only (no TCP port to collide
// with), run as an unprivileged user when the test runs as root (the server refuses root).

import { execFileSync } from 'node:child_process'
import { chownSync, existsSync, readdirSync, appendFileSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'

const NOBODY = 65534

/** The newest server's programs under /usr/lib/postgresql, or null when none is installed. */
export function serverPrograms(): string | null {
  const base = '/usr/lib/postgresql'
  if (!existsSync(base)) return null
  const found = readdirSync(base)
    .map((version) => path.join(base, version, 'bin'))
    .filter((bin) => existsSync(path.join(bin, 'initdb')))
    .sort()
  return found.at(-1) ?? null
}

export interface PgCluster {
  /** libpq's key=value URL of the database "postgres" for the admin, who logs in on the socket freely. */
  url: string
  stop: () => Promise<void>
}

export async function startCluster(bin: string): Promise<PgCluster> {
  const dir = await mkdtemp(path.join(tmpdir(), 'ovelle-e2e-pg-'))
  const root = process.getuid?.() === 0
  const asServer = (program: string, args: string[]) => {
    const command = root ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', program, ...args] : [program, ...args]
    execFileSync(command[0], command.slice(1), { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] })
  }
  if (root) chownSync(dir, NOBODY, NOBODY)
  const data = path.join(dir, 'data')
  asServer(path.join(bin, 'initdb'), ['-D', data, '-U', 'fleet_admin', '--auth=trust', '-E', 'UTF8', '--locale=C.UTF-8'])
  writeFileSync(path.join(data, 'pg_hba.conf'), 'local all all trust\n')
  appendFileSync(
    path.join(data, 'postgresql.conf'),
    `listen_addresses = ''\nunix_socket_directories = '${dir}'\nport = 5432\nfsync = off\nshared_buffers = 32MB\n`,
  )
  asServer(path.join(bin, 'pg_ctl'), ['-D', data, '-w', '-t', '60', '-l', path.join(dir, 'server.log'), 'start'])
  return {
    url: `host=${dir} port=5432 user=fleet_admin dbname=postgres`,
    stop: async () => {
      try {
        asServer(path.join(bin, 'pg_ctl'), ['-D', data, '-m', 'immediate', '-w', 'stop'])
      } finally {
        await rm(dir, { recursive: true, force: true })
      }
    },
  }
}
