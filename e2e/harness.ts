// What every end-to-end test shares: the program started with --serve on a throw-away data
// folder, headless Chromium on its page, and the steps many tests take.

import { spawn, type ChildProcess } from 'node:child_process'
import { once } from 'node:events'
import { mkdirSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { createInterface } from 'node:readline'
import { chromium, type Browser, type Page } from 'playwright-core'
import { afterAll, beforeAll } from 'vitest'

const repoRoot = path.resolve(import.meta.dirname, '..')

/** The program under test: OVELLE_BIN, else the build at the repository root. */
export const ovelleBinary = process.env.OVELLE_BIN ?? path.join(repoRoot, 'build', 'ovelle')

export interface OvelleServer {
  /** The address printed by the server, token included. */
  url: string
  /** The XDG_DATA_HOME of this server: snapshots live below it. */
  dataHome: string
  stop: () => Promise<void>
}

function firstLine(child: ChildProcess): Promise<string> {
  return new Promise((resolve, reject) => {
    // Reading goes on after the first line so that a full pipe never blocks the server.
    const lines = createInterface({ input: child.stdout! })
    lines.once('line', (line) => resolve(line.trim()))
    child.once('error', reject)
    child.once('exit', (code, signal) =>
      reject(new Error(`${ovelleBinary} --serve exited (${code ?? signal}) before printing its address`)),
    )
  })
}

async function stopProcess(child: ChildProcess) {
  if (child.exitCode !== null || child.signalCode !== null) return
  const exited = once(child, 'exit')
  child.kill('SIGTERM')
  await exited
}

/** Starts `ovelle --serve` on a free port with a fresh, empty data folder, and `args` after. */
export async function startServer(args: string[] = []): Promise<OvelleServer> {
  const dataHome = await mkdtemp(path.join(tmpdir(), 'ovelle-data-'))
  const child = spawn(ovelleBinary, ['--serve', '--port', '0', ...args], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  try {
    const url = await firstLine(child)
    return {
      url,
      dataHome,
      stop: async () => {
        await stopProcess(child)
        await rm(dataHome, { recursive: true, force: true })
      },
    }
  } catch (error) {
    await stopProcess(child)
    await rm(dataHome, { recursive: true, force: true })
    throw error
  }
}

/** The folder the server keeps its snapshot files in. */
export function snapshotFolder(server: OvelleServer): string {
  return path.join(server.dataHome, 'dev.ovelle.app', 'tempsnapshot')
}

/** Every command the page sends from now on, as [name, arguments], in the order sent. */
export function recordCommands(page: Page): [string, unknown][] {
  const sent: [string, unknown][] = []
  page.on('request', (request) => {
    const { pathname } = new URL(request.url())
    if (!pathname.startsWith('/ipc/')) return
    sent.push([decodeURIComponent(pathname.slice('/ipc/'.length)), JSON.parse(request.postData() ?? '{}')])
  })
  return sent
}

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  })
}

/** A page the size of a small desktop window; page errors fail loudly in the test output. */
export async function newPage(browser: Browser): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  page.on('pageerror', (error) => console.error('page error:', error))
  return page
}

/**
 * Scans `folder` from the home page as a disk: a real disk is far too large to scan here, so the
 * disk list offers the folder instead.
 */
export async function scanFixtureDisk(page: Page, url: string, folder: string) {
  await page.route('**/ipc/retreive_disks', (route) => route.fulfill({ json: { ok: [{ name: `${folder}/`, desc: 'Fixture disk' }] } }))
  await page.goto(url)
  await page.getByText('Start Snapshot').waitFor()
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option', { name: 'Fixture disk' }).click()
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
}

export interface Fixture {
  path: string
  /** Files and folders below the root, the root not included. */
  entries: number
  /** Sum of all file lengths: the scanned root's size. */
  totalSize: number
  remove: () => Promise<void>
}

/** A folder of `folders` subfolders holding `filesPerFolder` files of `fileSize` bytes each. */
export async function makeFixture(folders: number, filesPerFolder: number, fileSize: number): Promise<Fixture> {
  const root = await mkdtemp(path.join(tmpdir(), 'ovelle-fixture-'))
  const content = Buffer.alloc(fileSize, 'x')
  for (let folder = 0; folder < folders; folder++) {
    const folderPath = path.join(root, `folder-${folder}`)
    mkdirSync(folderPath)
    for (let file = 0; file < filesPerFolder; file++) writeFileSync(path.join(folderPath, `file-${file}.txt`), content)
  }
  return {
    path: root,
    entries: folders * (filesPerFolder + 1),
    totalSize: folders * filesPerFolder * fileSize,
    remove: () => rm(root, { recursive: true, force: true }),
  }
}

export interface Session {
  server: OvelleServer
  browser: Browser
  fixture: Fixture
}

/**
 * Starts a server and a browser before a file's tests and stops them after; with a shape
 * (folders, files per folder, file size) also makes a fixture folder and removes it after.
 */
export function useSession(fixtureShape?: [number, number, number], serverArgs: string[] = []): Session {
  const session = {} as Session
  beforeAll(async () => {
    if (fixtureShape) session.fixture = await makeFixture(...fixtureShape)
    session.server = await startServer(serverArgs)
    session.browser = await launchBrowser()
  })
  afterAll(async () => {
    await session.browser?.close()
    await session.server?.stop()
    await session.fixture?.remove()
  })
  return session
}
