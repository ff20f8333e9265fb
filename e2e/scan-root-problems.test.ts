// End to end: a path that cannot be scanned is explained under the path field, in plain words
// and the system's, beside the notification.

import { chmodSync, mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { beforeAll, expect, it } from 'vitest'
import { newPage, useSession } from './harness'

const session = useSession([1, 1, 10])
let page: Page

beforeAll(async () => {
  page = await newPage(session.browser)
  await page.goto(session.server.url)
  await page.getByRole('tab', { name: 'Custom Path' }).click()
})

async function scan(target: string) {
  await page.getByPlaceholder('Enter custom path...').fill(target)
  await page.getByRole('button', { name: 'Scan' }).click()
}

const note = () => page.getByRole('alert')

it.each([
  ['a mistyped folder', () => path.join(session.fixture.path, 'no-such-folder'), 'No such folder', 'No such file or directory (os error 2)'],
  ['a file', () => path.join(session.fixture.path, 'folder-0', 'file-0.txt'), 'This is a file, not a folder', 'Not a directory (os error 20)'],
  ['a path through a file', () => path.join(session.fixture.path, 'folder-0', 'file-0.txt', 'x'), 'No such folder', 'Not a directory (os error 20)'],
])('says what is wrong with %s, and still lists the failure on the bell', async (_, target, words, reason) => {
  const bell = page.getByRole('button', { name: /^Toggle notifications/ })
  const before = Number((await bell.textContent())!.replace('Toggle notifications', '') || 0)
  await scan(target())
  await expect(note().textContent()).resolves.toBe(`${words}${reason}`)
  await bell.getByText(String(before + 1), { exact: true }).waitFor()
})

it('forgets the explanation once the path is changed, and a good scan shows none', async () => {
  await scan(path.join(session.fixture.path, 'missing'))
  await note().waitFor()
  await page.getByPlaceholder('Enter custom path...').fill(session.fixture.path)
  await note().waitFor({ state: 'detached' })
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).click()
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await expect(note().count()).resolves.toBe(0)
})

// Root reads every folder, so this needs an ordinary user.
it.skipIf(process.getuid?.() === 0)('says permission denied for a folder that cannot be read', async () => {
  const locked = path.join(session.fixture.path, 'locked')
  mkdirSync(locked)
  writeFileSync(path.join(locked, 'secret'), 'x')
  chmodSync(locked, 0)
  try {
    await scan(locked)
    await expect(note().textContent()).resolves.toBe('Permission denied: you cannot read this folderPermission denied (os error 13)')
  } finally {
    chmodSync(locked, 0o700)
  }
})
