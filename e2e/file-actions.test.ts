// End to end: move a folder to the Trash from the table's context menu, see the tree shrink at
// once, and bring it back with Undo; a server without --allow-changes offers no such action.

import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { describe, expect, it } from 'vitest'
import { newPage, useSession, type Session } from './harness'

async function scanFixture(page: Page, session: Session) {
  await page.goto(session.server.url)
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(session.fixture.path)
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  const root = page.getByRole('row', { name: path.basename(session.fixture.path), exact: true })
  if ((await root.getAttribute('aria-expanded')) !== 'true') await root.click()
  await page.getByRole('row', { name: 'folder-0', exact: true }).waitFor()
}

/** The size the root's row shows. */
async function rootSizeText(page: Page, session: Session) {
  return page.getByRole('row', { name: path.basename(session.fixture.path), exact: true }).getByRole('gridcell').nth(1).innerText()
}

describe('with --allow-changes', () => {
  // Three folders of two 1000-byte files: 6000 bytes in all.
  const session = useSession([3, 2, 1000], ['--allow-changes'])

  it('moves a row to the Trash from its menu, shrinks the tree at once, and Undo brings it back', async () => {
    const page = await newPage(session.browser)
    await scanFixture(page, session)
    const before = await rootSizeText(page, session)

    await page.getByRole('row', { name: 'folder-0', exact: true }).click({ button: 'right' })
    await page.getByRole('menuitem', { name: /Move to Trash/ }).waitFor()
    await page.screenshot({ path: '/work/shots/row-context-menu.png' })
    await page.getByRole('menuitem', { name: /Move to Trash/ }).click()
    const dialog = page.getByRole('alertdialog')
    await dialog.waitFor()
    await page.screenshot({ path: '/work/shots/trash-confirmation.png' })
    expect(await dialog.getByRole('heading').innerText()).toBe('Move "folder-0" (1.95 KB) to the Trash?')
    await dialog.getByRole('button', { name: 'Move to Trash' }).click()

    await page.getByRole('row', { name: 'folder-0', exact: true }).waitFor({ state: 'detached' })
    expect(await rootSizeText(page, session)).not.toBe(before)
    expect(await rootSizeText(page, session)).toBe('3.91 KB')
    const trashed = path.join(session.server.dataHome, 'Trash', 'files', 'folder-0')
    expect(existsSync(path.join(trashed, 'file-0.txt'))).toBe(true)
    expect(existsSync(path.join(session.fixture.path, 'folder-0'))).toBe(false)
    await page.screenshot({ path: '/work/shots/trash-notice.png' })

    await page.getByRole('status').getByRole('button', { name: 'Undo' }).click()
    await page.getByRole('row', { name: 'folder-0', exact: true }).waitFor()
    expect(await rootSizeText(page, session)).toBe(before)
    expect(existsSync(path.join(session.fixture.path, 'folder-0', 'file-1.txt'))).toBe(true)
    expect(existsSync(trashed)).toBe(false)
  })

  it('opens a file with the default application of its type', async () => {
    // This server's own default for plain text: a program that copies the file it is given.
    const applications = path.join(session.server.dataHome, 'applications')
    const copy = path.join(session.server.dataHome, 'opened.txt')
    mkdirSync(applications, { recursive: true })
    writeFileSync(
      path.join(applications, 'ovelle-test-open.desktop'),
      `[Desktop Entry]\nType=Application\nName=Copy\nExec=/bin/cp %f ${copy}\nMimeType=text/plain;\n`,
    )
    writeFileSync(path.join(applications, 'mimeapps.list'), '[Default Applications]\ntext/plain=ovelle-test-open.desktop\n')

    const page = await newPage(session.browser)
    await scanFixture(page, session)
    await page.getByRole('row', { name: 'folder-1', exact: true }).click()
    await page.getByRole('row', { name: 'file-0.txt', exact: true }).click({ button: 'right' })
    await page.getByRole('menuitem', { name: 'Open', exact: true }).click()
    await expect.poll(() => existsSync(copy), { timeout: 10000 }).toBe(true)
    expect(readFileSync(copy, 'utf8')).toBe(readFileSync(path.join(session.fixture.path, 'folder-1', 'file-0.txt'), 'utf8'))
  })

  it('asks before deleting for good with the Shift+Delete key, naming what cannot be undone', async () => {
    const page = await newPage(session.browser)
    await scanFixture(page, session)
    await page.getByRole('row', { name: 'folder-2', exact: true }).click()
    await page.keyboard.press('Shift+Delete')
    const dialog = page.getByRole('alertdialog')
    await expect(dialog.getByText(/cannot be undone/).isVisible()).resolves.toBe(true)
    await page.screenshot({ path: '/work/shots/delete-confirmation.png' })
    await dialog.getByRole('button', { name: 'Cancel' }).click()
    expect(existsSync(path.join(session.fixture.path, 'folder-2'))).toBe(true)
  })
})

describe('without --allow-changes', () => {
  const session = useSession([2, 1, 10])

  it('offers no action that changes files', async () => {
    const page = await newPage(session.browser)
    await scanFixture(page, session)
    await page.getByRole('row', { name: 'folder-0', exact: true }).click({ button: 'right' })
    await page.getByRole('menuitem', { name: 'Copy path' }).waitFor()
    expect(await page.getByRole('menuitem', { name: /Trash|Delete/ }).count()).toBe(0)
    await page.keyboard.press('Escape')
    await page.getByRole('row', { name: 'folder-0', exact: true }).click()
    await page.getByRole('row', { name: 'file-0.txt', exact: true }).click({ button: 'right' })
    await page.getByRole('menuitem', { name: 'Copy path' }).waitFor()
    expect(await page.getByRole('menuitem', { name: 'Open', exact: true }).count()).toBe(0)
    await page.keyboard.press('Escape')
    await page.keyboard.press('Delete')
    expect(await page.getByRole('alertdialog').count()).toBe(0)
    expect(existsSync(path.join(session.fixture.path, 'folder-0'))).toBe(true)
  })
})
